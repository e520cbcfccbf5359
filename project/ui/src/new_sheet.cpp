// The sheet for new projects and workspaces: the new project page 5206 and
// the new workspace page 5280, the callers' common worker and the exports
// that open it.
#include "kzprjmod/new_sheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dialog_rows.h"
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/exports.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/sheet.h"
#include "svc_common.h"

namespace kzprjmod {

namespace fs = std::filesystem;

// Newest first: a parent can go only after the folder inside it is gone. Errors are ignored, and
// fs::remove leaves a folder that has content.
MadeFolders::~MadeFolders() {
  std::error_code ec;
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);  // empty ones only
}

// Creates the missing levels of a path from the top down and records each one. With just "/w"
// present, "/w/a/b/" makes "/w/a" and then "/w/a/b".
bool MadeFolders::Make(const std::string& native_dir) {
  std::error_code ec;
  fs::path p = fs::path(native_dir).lexically_normal();
  // A trailing slash leaves an empty last component; without this step the same folder would be
  // handled twice.
  if (p.has_filename() == false && p.has_parent_path()) p = p.parent_path();
  std::vector<fs::path> missing;
  for (fs::path q = p; !q.empty() && !fs::exists(q, ec); q = q.parent_path()) {
    missing.push_back(q);
    // The root is its own parent, so the walk up has to stop there.
    if (q == q.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // create_directory also returns false when the folder is there already, for instance when
    // another program made it in the meantime; that is accepted. Levels made before a failure stay
    // recorded and are taken away by the destructor.
    if (!fs::create_directory(*it, ec) && !fs::is_directory(*it, ec)) {
      kzprj::ManMessageBox(kzprj::msg::kDirCannotCreate, "", kzprj::MessagePathAfter(kzprj::msg::kDirCannotCreate, it->string()), 0, kzprj::kMbOk);
      return false;
    }
    made_.push_back(it->string());
  }
  return true;
}

// Swaps the last folder level along with the name: "/w/old" with previous "old" and name "new"
// gives "/w/new". If the folder does not end in the previous name, the new one is added: "/w/x"
// gives "/w/x/new".
std::string FolderFollowingName(const std::string& folder, const std::string& previous, const std::string& name) {
  if (folder.empty()) return "/" + name;
  const std::string s = "/" + previous;
  std::string t = folder;
  // With an empty previous name the suffix is "/" alone, so a trailing slash is dropped here and
  // put back below. Clearing the name turns "/w/old" into "/w/", and typing "new" then gives
  // "/w/new".
  if (t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0) t.resize(t.size() - s.size());
  if (t.empty() || t.back() != '/') t += '/';
  return t + name;
}

namespace {

using kzprj::CPrjProject;

constexpr int kMaxTyped = 259;

QString page_text(uint32_t id, const char* fallback) { return QString::fromStdString(ModuleText(id, fallback)); }
std::string sjis_of(const QString& s) { return kzprjmod::stored(s); }
QString utf8_of(const std::string& s) { return kzprjmod::shown(s); }

// Typing stops at the field's limit; a text set by the page (Browse, a
// preset) keeps its length so that the checks see it whole.
class TypedLimit : public QValidator {
 public:
  explicit TypedLimit(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int&) const override { return input.size() <= kMaxTyped ? Acceptable : Invalid; }
};

// The validator is a child of the edit and goes with it.
QLineEdit* limited_edit(QWidget* parent, int id) {
  auto* e = new QLineEdit(parent);
  e->setValidator(new TypedLimit(e));
  kzui::set_control_id(e, id);
  return e;
}

QLabel* label(QWidget* parent, int id, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  kzui::set_control_id(l, id);
  // The buddy makes the label's mnemonic move the focus to the field.
  l->setBuddy(buddy);
  return l;
}

// A refused field: the message, then the focus in the field with all of
// its text selected.
bool refuse(QWidget* field, uint32_t id, const char* fallback, const std::string& after = "") {
  svc::Message(id, fallback, after, kzprj::kMbOk);
  if (field) {
    field->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
  }
  return false;
}

bool has_any(const QString& text, const char* chars) {
  const QString set = QString::fromLatin1(chars);
  return std::any_of(text.begin(), text.end(), [&](QChar c) { return set.contains(c); });
}
// A name is a single path level, so separators and the colon are refused as well; a path may
// contain them.
constexpr const char* kNameRefused = "\\/:;*?\"<>|";
constexpr const char* kPathRefused = ";*?\"<>|";

// A native folder text made absolute against the current folder, "/" at
// its end.
std::string full_folder(const QString& typed) {
  std::string t = typed.toStdString();
  // After this line the text has at least one character, which the test of t[0] relies on.
  if (t.empty() || t.back() != '/') t += '/';
  if (t[0] != '/') {
    std::error_code ec;
    // With the current folder "/w", "proj" becomes "/w/proj/" and "../x" becomes "/x/".
    t = (fs::current_path(ec) / t).lexically_normal().string();
    if (t.back() != '/') t += '/';
  }
  return t;
}

// The folder check of the pages: 1 exists, 0 missing (to be made), -1
// malformed (E4122W shown with the folder).
int check_folder(QWidget* field, const std::string& native) {
  std::string stored;
  if (kzsys::from_native(native, stored) != kzsys::NativeStatus::ok) stored = kzsys::from_native(native);
  // The folder named as the person typed it (its native form).
  const std::string shown = kzprj::MessagePathAfter(8041, native, "E4122W: ﾃﾞｨﾚｸﾄﾘﾊﾟｽが不正です。");
  // The length is counted in bytes of the native text, whereas the validator counts QString units.
  if (native.size() > kMaxTyped) return refuse(field, 8041, "E4122W: ﾃﾞｨﾚｸﾄﾘﾊﾟｽが不正です。", shown), -1;
  const int r = kzopt::CheckDirectoryPath(stored);
  std::error_code ec;
  // An existing file of that name is refused too, since no folder could be made in its place.
  if (r < 0 || (fs::exists(native, ec) && !fs::is_directory(native, ec))) {
    refuse(field, 8041, "E4122W: ﾃﾞｨﾚｸﾄﾘﾊﾟｽが不正です。", shown);
    return -1;
  }
  return r;
}

class CManGuiWspNewSheet;

// ---- New project page (5206) ---------------------------------------------------------

struct TypeEntry {
  uint32_t id;
  const char* text;
  const char* ext;
  int type;
};
constexpr TypeEntry kTypes[] = {{8528, "絶対形式(ABS)", ".abs", 1},
                                {8531, "相対形式(REL)", ".rel", 2},
                                {8529, "ﾗｲﾌﾞﾗﾘ(LIB)", ".lib", 3},
                                {8530, "KERNIVA(ABS)", ".abs", 4}};

class CManGuiPrjNew : public kzui::PropertyPage {
 public:
  // The pages keep references to the presets, the result and the folder record, so these must
  // outlive the sheet. RunNewSheet's callers hold them while the modal sheet runs.
  CManGuiPrjNew(CManGuiWspNewSheet* sheet, const NewSheetPresets& presets, NewSheetResult& result, MadeFolders& made)
      : kzui::PropertyPage(tr2("ﾌﾟﾛｼﾞｪｸﾄ", "Project")), sheet_(sheet), presets_(presets), result_(result),
        made_(made) {
    kzui::set_control_id(this, 5206);
  }

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_set_active() override;
  bool on_apply() override;

 private:
  // The selected row is found by its text. The index is good for type_names_, type_exts_ and
  // type_numbers_ alike; -1 means that nothing is selected.
  int selected_type_index() const {
    const QString t = types_->currentItem() ? types_->currentItem()->text() : QString();
    for (size_t i = 0; i < type_names_.size(); ++i)
      if (type_names_[i] == t) return static_cast<int>(i);
    return -1;
  }
  bool kerniva_selected() const {
    return types_->currentItem() && types_->currentItem()->text() == page_text(8530, "KERNIVA(ABS)");
  }
  void fill_mcus();
  void on_name_changed();
  void on_type_changed();
  void on_chip_kind_changed();
  void on_browse_target();
  void on_browse_directory();
  void on_mcu_change();
  void update_dependency();
  bool validate(std::vector<std::string>& to_make);

  CManGuiWspNewSheet* sheet_;
  const NewSheetPresets& presets_;
  NewSheetResult& result_;
  MadeFolders& made_;
  // Three parallel lists, filled together in on_init_dialog with the offered types alone, so an
  // index here need not match one in kTypes.
  std::vector<QString> type_names_;
  std::vector<std::string> type_exts_;
  std::vector<int> type_numbers_;
  // The name as of the last change. It tells which part of the target and the folder was derived
  // from the name and may be replaced.
  std::string prev_name_, csv_file_;
  // chip_index_ is the kind whose MCUs are now listed. saved_abi_ holds the call interface chosen
  // before KERNIVA was selected, -1 when none is put aside.
  int chip_index_ = -1, saved_abi_ = -1;
  QListWidget* types_ = nullptr;
  QComboBox *kinds_ = nullptr, *mcus_ = nullptr, *abis_ = nullptr, *depends_ = nullptr;
  QLabel* abi_label_ = nullptr;
  // The family offers several call interfaces: their list is shown.
  bool abi_in_use() const { return !abis_->isHidden(); }
  QLineEdit *name_ = nullptr, *target_ = nullptr, *directory_ = nullptr;
  QPushButton *browse_target_ = nullptr, *browse_directory_ = nullptr, *mcu_change_ = nullptr;
  QRadioButton *new_workspace_ = nullptr, *add_to_workspace_ = nullptr;
  QCheckBox* dependency_ = nullptr;
};

// ---- New workspace page (5280) -------------------------------------------------------

class CManGuiWspNew : public kzui::PropertyPage {
 public:
  CManGuiWspNew(CManGuiWspNewSheet* sheet, const NewSheetPresets& presets, NewSheetResult& result, MadeFolders& made)
      : kzui::PropertyPage(tr2("ﾜｰｸｽﾍﾟｰｽ", "Workspace")), sheet_(sheet), presets_(presets), result_(result),
        made_(made) {
    kzui::set_control_id(this, 5280);
  }

 protected:
  void build() override {
    types_ = new QListWidget(this);
    kzui::set_control_id(types_, kWsTypeList);
    name_ = limited_edit(this, kWsName);
    directory_ = limited_edit(this, kWsDirectory);
    auto* browse = new QPushButton(tr2("参照(&R)...", "B&rowse..."), this);
    kzui::set_control_id(browse, kWsBrowse);
    // Also fires when the page itself sets the name, so a preset name is carried into the folder
    // just as a typed one is.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
      const std::string n = t.toStdString();
      directory_->setText(QString::fromStdString(FolderFollowingName(directory_->text().toStdString(), prev_name_, n)));
      prev_name_ = n;
    });
    connect(browse, &QPushButton::clicked, this, [this] {
      const auto chosen = kzui::common_dialogs().choose_folder(this, QString(), directory_->text());
      if (!chosen || chosen->isEmpty()) return;
      QString d = *chosen;
      // The chosen folder is taken as the place for the new one: "/w" with the name "demo" gives
      // "/w/demo", which later name changes can follow.
      if (!name_->text().isEmpty()) d += (d.endsWith('/') ? "" : "/") + name_->text();
      directory_->setText(d);
    });
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(this, 6056, tr2("ﾜｰｸｽﾍﾟｰｽの種類(&T):", "Workspace &type:"), types_), 0, 0, 1, 2);
    grid->addWidget(types_, 1, 0, 1, 2);
    grid->addWidget(label(this, 6058, tr2("ﾜｰｸｽﾍﾟｰｽ名(&N):", "Workspace &name:"), name_), 2, 0, 1, 2);
    grid->addWidget(name_, 3, 0, 1, 2);
    grid->addWidget(label(this, 6060, tr2("ﾃﾞｨﾚｸﾄﾘ(&D):", "&Directory:"), directory_), 4, 0, 1, 2);
    grid->addWidget(directory_, 5, 0);
    grid->addWidget(browse, 5, 1);
    grid->setRowStretch(1, 1);
  }
  bool on_init_dialog() override {
    types_->addItem(page_text(8633, "ﾌﾞﾗﾝｸﾜｰｸｽﾍﾟｰｽ"));
    types_->setCurrentRow(0);
    // The order matters: the remembered folder first, then the name, which adds itself to it, and
    // last a preset folder, which replaces the result. "/w/" and "demo" give "/w/demo" unless a
    // folder is preset.
    directory_->setText(QString::fromStdString(GetCommonDlgDir(1)));
    if (!presets_.workspace_name.empty()) name_->setText(QString::fromStdString(presets_.workspace_name));
    if (!presets_.workspace_directory.empty())
      directory_->setText(QString::fromStdString(presets_.workspace_directory));
    return kzui::PropertyPage::on_init_dialog();
  }
  bool on_set_active() override;
  bool on_apply() override;

 private:
  CManGuiWspNewSheet* sheet_;
  const NewSheetPresets& presets_;
  NewSheetResult& result_;
  MadeFolders& made_;
  std::string prev_name_;
  QListWidget* types_ = nullptr;
  QLineEdit *name_ = nullptr, *directory_ = nullptr;
};

// ---- The sheet ---------------------------------------------------------------------

class CManGuiWspNewSheet : public kzui::PropertySheet {
 public:
  // The mode is a set of bits, 1 for the project page and 2 for the workspace page; with both, the
  // project page is added first.
  CManGuiWspNewSheet(int mode, const NewSheetPresets& presets, NewSheetResult& result, MadeFolders& made,
                     QWidget* parent)
      : kzui::PropertySheet(page_text(8634, "新規作成"), parent), mode_(mode) {
    kzui::set_control_id(this, 8634);
    set_no_apply(true);
    if (mode & 1) add_page(new CManGuiPrjNew(this, presets, result, made));
    if (mode & 2) add_page(new CManGuiWspNew(this, presets, result, made));
    resize(520, 480);
  }
  int mode() const { return mode_; }
  int active_kind() const { return active_kind_; }
  void set_active_kind(int kind) { active_kind_ = kind; }

 private:
  int mode_;
  // Stays 0 until a page becomes active; the pages set 1 or 2 and compare it in on_apply.
  int active_kind_ = 0;
};

bool CManGuiWspNew::on_set_active() {
  sheet_->set_active_kind(2);
  return kzui::PropertyPage::on_set_active();
}

bool CManGuiWspNew::on_apply() {
  // The page that is not active agrees without checking, so its empty fields cannot block the
  // sheet and its values do not reach the result.
  if (sheet_->active_kind() != 2) return true;
  const QString name = name_->text().trimmed(), dir = directory_->text().trimmed();
  if (name.isEmpty()) return refuse(name_, 8081, "E4217W: ﾜｰｸｽﾍﾟｰｽ名を指定してください。");
  if (has_any(name, kNameRefused))
    return refuse(name_, 8077, "E4213W: 指定できない文字が含まれています。", "\r\\ / : ; * ? \" < > |");
  if (dir.isEmpty()) return refuse(directory_, 8093, "E4229W: ﾜｰｸｽﾍﾟｰｽのﾃﾞｨﾚｸﾄﾘを指定してください。");
  if (has_any(dir, kPathRefused))
    return refuse(directory_, 8079, "E4215W: 指定できない文字が含まれています。", "\r; * ? \" < > |");
  const std::string full = full_folder(directory_->text());
  // A missing folder passes the check with 0 and is made below; a refused one has already shown
  // its message.
  const int r = check_folder(directory_, full);
  if (r < 0) return false;
  // Every check passed: the missing levels now.
  if (r == 0 && !made_.Make(full)) return false;
  // Set after the last point of refusal, because RunNewSheet takes a nonzero kind as the sign of a
  // filled result.
  result_.active_kind = 2;
  result_.workspace_name = name_->text().toStdString();
  result_.workspace_directory = full;
  result_.workspace_type = types_->currentItem() ? types_->currentItem()->text().toStdString() : "";
  // Remembers the workspace folder itself, where the project page remembers the folder above the
  // project.
  SetCommonDlgDir(1, full);
  return kzui::PropertyPage::on_apply();
}

void CManGuiPrjNew::build() {
  types_ = new QListWidget(this);
  kzui::set_control_id(types_, kNewTypeList);
  abi_label_ = new QLabel(tr2("関数呼び出しｲﾝﾀﾌｪｰｽ(&I):", "Call &interface:"), this);
  kzui::set_control_id(abi_label_, kNewAbiLabel);
  abis_ = new QComboBox(this);
  kzui::set_control_id(abis_, kNewAbiList);
  abi_label_->setBuddy(abis_);
  abi_label_->hide();
  // Hidden explicitly, and shown again in on_init_dialog when there is a choice. abi_in_use reads
  // this state through isHidden, which, unlike isVisible, does not depend on the sheet being on
  // screen.
  abis_->hide();
  kinds_ = new QComboBox(this);
  kzui::set_control_id(kinds_, kNewChipKindList);
  mcu_change_ = new QPushButton(tr2("MCU変更(&U)...", "Change MC&U..."), this);
  kzui::set_control_id(mcu_change_, kNewMcuChange);
  mcus_ = new QComboBox(this);
  kzui::set_control_id(mcus_, kNewMcuList);
  // A chip list holds thousands of names: the width is not measured from
  // each of them when the sheet is shown.
  mcus_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  mcus_->setMinimumContentsLength(16);
  name_ = limited_edit(this, kNewName);
  target_ = limited_edit(this, kNewTarget);
  directory_ = limited_edit(this, kNewDirectory);
  browse_target_ = new QPushButton(tr2("参照(&B)...", "&Browse..."), this);
  kzui::set_control_id(browse_target_, kNewBrowseTarget);
  browse_directory_ = new QPushButton(tr2("参照(&R)...", "B&rowse..."), this);
  kzui::set_control_id(browse_directory_, kNewBrowseDirectory);
  new_workspace_ = new QRadioButton(tr2("新規ﾜｰｸｽﾍﾟｰｽを作成(&W)", "Create a new &workspace"), this);
  kzui::set_control_id(new_workspace_, kNewCreateWorkspace);
  add_to_workspace_ = new QRadioButton(tr2("現在のﾜｰｸｽﾍﾟｰｽに追加(&A)", "&Add to the current workspace"), this);
  kzui::set_control_id(add_to_workspace_, kNewAddToWorkspace);
  auto* group = new QButtonGroup(this);
  group->addButton(new_workspace_);
  group->addButton(add_to_workspace_);
  dependency_ = new QCheckBox(tr2("依存関係(&P):", "De&pendency of:"), this);
  kzui::set_control_id(dependency_, kNewDependency);
  depends_ = new QComboBox(this);
  kzui::set_control_id(depends_, kNewDependList);

  // Fires for texts set by code as well, which the presets and the target browser rely on.
  connect(name_, &QLineEdit::textChanged, this, [this] { on_name_changed(); });
  connect(types_, &QListWidget::currentRowChanged, this, [this] { on_type_changed(); });
  // activated reports the user's choice only. Code that sets the index has to refill the MCU list
  // itself.
  connect(kinds_, qOverload<int>(&QComboBox::activated), this, [this] { on_chip_kind_changed(); });
  connect(browse_target_, &QPushButton::clicked, this, [this] { on_browse_target(); });
  connect(browse_directory_, &QPushButton::clicked, this, [this] { on_browse_directory(); });
  connect(mcu_change_, &QPushButton::clicked, this, [this] { on_mcu_change(); });
  connect(dependency_, &QCheckBox::clicked, this, [this] { depends_->setEnabled(dependency_->isChecked()); });
  // clicked does not fire on setChecked, so on_init_dialog sets the dependency controls on its
  // own.
  connect(new_workspace_, &QRadioButton::clicked, this, [this] {
    dependency_->setEnabled(false);
    depends_->setEnabled(false);
  });
  connect(add_to_workspace_, &QRadioButton::clicked, this, [this] {
    // A KERNIVA project takes no dependency here; the controls come back through update_dependency
    // when another type is selected.
    if (kerniva_selected()) return;
    if (depends_->count()) dependency_->setEnabled(true);
    if (dependency_->isChecked()) depends_->setEnabled(true);
  });

  auto* grid = new QGridLayout(this);
  grid->addWidget(label(this, 5463, tr2("ﾌﾟﾛｼﾞｪｸﾄの種類(&T):", "Project &type:"), types_), 0, 0);
  grid->addWidget(types_, 1, 0, 4, 1);
  grid->addWidget(abi_label_, 5, 0);
  grid->addWidget(abis_, 6, 0);
  grid->addWidget(label(this, 5459, tr2("ﾁｯﾌﾟの種類(&C):", "&Chip kind:"), kinds_), 0, 1);
  auto* kind_row = new QHBoxLayout;
  kind_row->addWidget(kinds_, 1);
  kind_row->addWidget(mcu_change_);
  grid->addLayout(kind_row, 1, 1);
  grid->addWidget(label(this, 5460, tr2("ﾀｰｹﾞｯﾄMCU(&M):", "Target &MCU:"), mcus_), 2, 1);
  grid->addWidget(mcus_, 3, 1);
  grid->addWidget(label(this, 5462, tr2("ﾌﾟﾛｼﾞｪｸﾄ名(&N):", "Project &name:"), name_), 7, 0, 1, 2);
  grid->addWidget(name_, 8, 0, 1, 2);
  grid->addWidget(label(this, 5464, tr2("ﾀｰｹﾞｯﾄﾌｧｲﾙ名(&F):", "Target &file name:"), target_), 9, 0, 1, 2);
  auto* target_row = new QHBoxLayout;
  target_row->addWidget(target_, 1);
  target_row->addWidget(browse_target_);
  grid->addLayout(target_row, 10, 0, 1, 2);
  grid->addWidget(label(this, 5461, tr2("ﾃﾞｨﾚｸﾄﾘ(&D):", "&Directory:"), directory_), 11, 0, 1, 2);
  auto* dir_row = new QHBoxLayout;
  dir_row->addWidget(directory_, 1);
  dir_row->addWidget(browse_directory_);
  grid->addLayout(dir_row, 12, 0, 1, 2);
  grid->addWidget(new_workspace_, 13, 0, 1, 2);
  grid->addWidget(add_to_workspace_, 14, 0, 1, 2);
  auto* dep_row = new QHBoxLayout;
  dep_row->addSpacing(16);
  dep_row->addWidget(dependency_);
  dep_row->addWidget(depends_, 1);
  grid->addLayout(dep_row, 15, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
}

bool CManGuiPrjNew::on_init_dialog() {
  CManagerModule& m = CManagerModule::instance();
  // Types: absolute always, relative and library unless only absolute
  // types may be chosen, KERNIVA when the configurator offers it.
  for (const TypeEntry& t : kTypes) {
    const bool offered = t.type == 1 || (t.type == 4 ? IsKernivaTypeAvailable() : presets_.lock_mode != 1);
    if (!offered) continue;
    type_names_.push_back(page_text(t.id, t.text));
    type_exts_.push_back(t.ext);
    type_numbers_.push_back(t.type);
  }
  {
    // Filling the list would otherwise run on_type_changed for a half set up page.
    const QSignalBlocker block(types_);
    for (const QString& n : type_names_) types_->addItem(n);
    // A preset type that is not offered selects the first entry.
    const auto at = std::find(type_numbers_.begin(), type_numbers_.end(), presets_.project_type);
    // The position is looked up among the offered types: if just types 1 and 4 are offered, a
    // preset of 4 selects row 1.
    types_->setCurrentRow(at == type_numbers_.end() ? 0 : static_cast<int>(at - type_numbers_.begin()));
  }
  // The chip kinds of the first offered chip list, sorted; the MCUs of a
  // kind in file order.
  const std::vector<std::string> files = OfferedChipListFiles();
  if (!files.empty()) csv_file_ = files.front();
  std::vector<std::string> kinds;
  // Without a chip list the kinds stay empty, both lists are disabled, and validate refuses the
  // page for want of an MCU.
  if (!csv_file_.empty()) ListCsvFamilies(csv_file_, m.families(), kinds);
  std::sort(kinds.begin(), kinds.end());
  for (const std::string& k : kinds) kinds_->addItem(utf8_of(k));
  if (kinds_->count() == 0) {
    kinds_->setEnabled(false);
    mcus_->setEnabled(false);
  } else {
    kinds_->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not emit activated.
    fill_mcus();
  }
  // One call interface: its label and list stay hidden.
  if (CFamilyAdapter* a = m.adapter(); a && a->GetAbiCount() > 1) {
    abi_label_->show();
    abis_->show();
    // on_type_changed was blocked while the types were filled, so the state for a preset KERNIVA
    // type is set here.
    abis_->setEnabled(presets_.project_type != 4);
    for (int i = 0; i < a->GetAbiCount(); ++i)
      if (const QString n = page_text(static_cast<uint32_t>(a->GetAbiNameId(i)), ""); !n.isEmpty()) abis_->addItem(n);
    abis_->setCurrentIndex(0);
  }
  directory_->setText(QString::fromStdString(GetCommonDlgDir(1)));
  // Before the name on purpose: on_name_changed fills the target only if it is empty or still
  // derived from the old name, so a preset "out.abs" survives the name "demo".
  if (!presets_.target.empty()) target_->setText(QString::fromStdString(presets_.target));
  if (!presets_.name.empty()) name_->setText(QString::fromStdString(presets_.name));
  if (!presets_.chip_kind.empty() && kinds_->count()) {
    // A kind that is not found falls back to the first entry. The comparison ignores case.
    int at = 0;
    for (int i = 0; i < kinds_->count(); ++i)
      if (kinds_->itemText(i).compare(QString::fromStdString(presets_.chip_kind), Qt::CaseInsensitive) == 0) at = i;
    kinds_->setCurrentIndex(at);
    // Refills the MCU list unless the preset kind is the one already shown.
    on_chip_kind_changed();
  }
  // After the name, whose change has just rewritten the folder; the preset has the last word.
  if (!presets_.directory.empty()) directory_->setText(QString::fromStdString(presets_.directory));
  if (presets_.lock_mode == 2) {
    // Lock mode 2 serves RunProjectSheetPreset: name, target and folder are given, leaving the
    // type, chip and call interface to choose.
    for (QWidget* w : std::initializer_list<QWidget*>{name_, target_, browse_target_, directory_, browse_directory_,
                                                       dependency_, depends_})
      w->setEnabled(false);
    dependency_->hide();
    depends_->hide();
  }
  kzbld::CManSetting* s = ManagerSettings();
  // Without settings the button stays hidden.
  const bool multi_cpu = s && kzbld::GetManagerMode(s->profile(), 14) != 0;
  mcu_change_->setEnabled(multi_cpu);
  mcu_change_->setVisible(multi_cpu);
  if (sheet_->mode() == 1) {
    // Without the workspace page, the project can only be added to the open workspace.
    new_workspace_->setEnabled(false);
    add_to_workspace_->setChecked(true);
  } else {
    new_workspace_->setChecked(true);
    dependency_->setEnabled(false);
  }
  kzprj::CPrjWorkspace* w = m.model().GetWorkspace();
  if (!w) {
    // No workspace is open, so there is nothing to add to and no project to depend on.
    add_to_workspace_->setEnabled(false);
    dependency_->setEnabled(false);
  } else {
    for (int i = 0; i < w->GetProjectCount(); ++i) depends_->addItem(utf8_of(w->GetProjectAt(i)->GetProjectFileName()));
    if (depends_->count()) depends_->setCurrentIndex(0);
    else dependency_->setEnabled(false);
  }
  // The list opens up once the dependency box is ticked.
  depends_->setEnabled(false);
  return kzui::PropertyPage::on_init_dialog();
}

void CManGuiPrjNew::fill_mcus() {
  // Remembered so that on_chip_kind_changed can skip a new choice of the same kind, which would
  // reset the selected MCU.
  chip_index_ = kinds_->currentIndex();
  mcus_->clear();
  std::vector<std::string> chips;
  if (chip_index_ >= 0)
    ListCsvChips(csv_file_, sjis_of(kinds_->currentText()), CManagerModule::instance().families(), chips);
  QStringList shown_chips;
  shown_chips.reserve(static_cast<qsizetype>(chips.size()));
  for (const std::string& c : chips) shown_chips << utf8_of(c);
  // Added in one call, so a list of thousands does not update the box for each name.
  mcus_->addItems(shown_chips);
  mcus_->setEnabled(mcus_->count() > 0);
  if (mcus_->count()) mcus_->setCurrentIndex(0);
}

void CManGuiPrjNew::on_chip_kind_changed() {
  if (kinds_->currentIndex() == chip_index_) return;
  fill_mcus();
}

// Carries the name into the target and the folder as long as they still follow it. From "old" to
// "new" with type .abs, the target "old.abs" becomes "new.abs", while "out.abs" stays.
void CManGuiPrjNew::on_name_changed() {
  const int i = selected_type_index();
  const std::string ext = i < 0 ? "" : type_exts_[static_cast<size_t>(i)];
  const std::string name = name_->text().toStdString();
  // With no previous name the comparison text is empty, so only an empty target is filled.
  const QString previous = QString::fromStdString(prev_name_.empty() ? "" : prev_name_ + ext);
  if (target_->text().isEmpty() || target_->text().compare(previous, Qt::CaseInsensitive) == 0)
    target_->setText(name.empty() ? QString() : QString::fromStdString(name + ext));
  directory_->setText(QString::fromStdString(FolderFollowingName(directory_->text().toStdString(), prev_name_, name)));
  // Last, since both steps above compare with the former name.
  prev_name_ = name;
}

// Does nothing unless the project joins a workspace that has projects. The project list follows
// the tick box, and lock mode 2 keeps both disabled.
void CManGuiPrjNew::update_dependency() {
  if (add_to_workspace_->isChecked() && depends_->count()) {
    dependency_->setEnabled(presets_.lock_mode != 2);
    depends_->setEnabled(dependency_->isChecked() && presets_.lock_mode != 2);
  }
}

void CManGuiPrjNew::on_type_changed() {
  if (kerniva_selected()) {
    dependency_->setEnabled(false);
    depends_->setEnabled(false);
    if (abi_in_use()) {
      // Put aside once: a second pass while KERNIVA is selected must not overwrite the user's
      // choice with the forced 0.
      if (saved_abi_ < 0) saved_abi_ = abis_->currentIndex();
      abis_->setCurrentIndex(0);
      abis_->setEnabled(false);
    }
  } else {
    update_dependency();
    if (abi_in_use()) {
      if (saved_abi_ >= 0) abis_->setCurrentIndex(saved_abi_);
      // Marks the saved choice as used, so the next switch to KERNIVA saves afresh.
      saved_abi_ = -1;
      abis_->setEnabled(true);
    }
  }
  // The target's extension follows the type.
  const int i = selected_type_index();
  const QString t = target_->text();
  // An empty target waits for the name, which brings the extension with it.
  if (t.isEmpty() || i < 0) return;
  for (const std::string& e : type_exts_)
    if (t.endsWith(QString::fromStdString(e), Qt::CaseInsensitive)) {
      // Only the extension of an offered type is exchanged: "demo.abs" becomes "demo.lib" for the
      // library type, while "demo.out" is left alone. The first match ends the loop, so the new
      // extension is not examined again.
      target_->setText(t.left(t.size() - static_cast<int>(e.size())) +
                       QString::fromStdString(type_exts_[static_cast<size_t>(i)]));
      return;
    }
}

void CManGuiPrjNew::on_browse_target() {
  if (!Seams().choose_file) return;
  FileChooserRequest req;
  req.open = true;
  req.parent = this;
  req.flags = 0x1804;
  req.filter = ModuleText(8533, "ﾀｰｹﾞｯﾄﾌｧｲﾙ(*.abs;*.rel;*.lib)|*.abs;*.rel;*.lib|すべて(*.*)|*.*||");
  req.folder = GetCommonDlgDir(0);
  FileChooserAnswer a;
  if (!Seams().choose_file(req, a, {}) || a.path.empty()) return;
  const size_t slash = a.path.find_last_of('/');
  // Without a slash in the answer, slash + 1 wraps to 0: the folder is then empty and the stem
  // below starts at the first character.
  SetCommonDlgDir(0, a.path.substr(0, slash + 1));
  target_->setText(QString::fromStdString(a.path));
  // The name is taken from the chosen file only if none was entered. Its change handler leaves the
  // target alone, as that text is not derived from an earlier name, but adds the name to the
  // folder.
  if (name_->text().isEmpty()) {
    std::string stem = a.path.substr(slash + 1);
    if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos) stem.resize(dot);
    name_->setText(QString::fromStdString(stem));
  }
}

void CManGuiPrjNew::on_browse_directory() {
  const auto chosen = kzui::common_dialogs().choose_folder(this, QString(), directory_->text());
  if (!chosen || chosen->isEmpty()) return;
  QString d = *chosen;
  // Adds the project name as the last level, the form in which FolderFollowingName can replace it
  // later.
  if (!name_->text().isEmpty()) d += (d.endsWith('/') ? "" : "/") + name_->text();
  directory_->setText(d);
}

// Lets the dialog change the chip list file, kind and MCU in place, then brings the boxes in line
// with as little reloading as possible: a new file reloads the kinds and MCUs, a new kind the
// MCUs, a new MCU just moves the selection.
void CManGuiPrjNew::on_mcu_change() {
  const auto& dialog = Seams().mcu_change_dialog;
  std::string file = csv_file_, kind = sjis_of(kinds_->currentText()), mcu = sjis_of(mcus_->currentText());
  // A false answer leaves the page as it was.
  if (!dialog || !dialog(file, kind, mcu)) return;
  auto same = [](const std::string& a, const std::string& b) { return kzopt::EqualNoCase(a, b); };
  const bool file_changed = !same(file, csv_file_);
  if (file_changed) {
    csv_file_ = file;
    kinds_->clear();
    std::vector<std::string> kinds;
    ListCsvFamilies(csv_file_, CManagerModule::instance().families(), kinds);
    std::sort(kinds.begin(), kinds.end());
    for (const std::string& k : kinds) kinds_->addItem(utf8_of(k));
    kinds_->setEnabled(kinds_->count() > 0);
  } else if (same(kind, sjis_of(kinds_->currentText())) && same(mcu, sjis_of(mcus_->currentText()))) {
    // Nothing differs, so the lists and their selection stay.
    return;
  }
  if (file_changed || !same(kind, sjis_of(kinds_->currentText()))) {
    int at = 0;
    for (int i = 0; i < kinds_->count(); ++i)
      if (kinds_->itemText(i).compare(utf8_of(kind), Qt::CaseInsensitive) == 0) at = i;
    kinds_->setCurrentIndex(kinds_->count() ? at : -1);
    // Not through on_chip_kind_changed: after a change of file the kind may have the same index as
    // before, and the old file's MCUs would stay.
    fill_mcus();
  }
  // An MCU missing from the list selects the first one.
  int at = 0;
  for (int i = 0; i < mcus_->count(); ++i)
    if (mcus_->itemText(i).compare(utf8_of(mcu), Qt::CaseInsensitive) == 0) at = i;
  if (mcus_->count()) mcus_->setCurrentIndex(at);
}

bool CManGuiPrjNew::on_set_active() {
  sheet_->set_active_kind(1);
  return kzui::PropertyPage::on_set_active();
}

// The checks in their order; the folders a passed page needs, in to_make.
bool CManGuiPrjNew::validate(std::vector<std::string>& to_make) {
  if (kinds_->currentText().trimmed().isEmpty() || mcus_->currentText().trimmed().isEmpty())
    return refuse(nullptr, 8088, "E4224W: ﾀｰｹﾞｯﾄMCUを指定して下さい。");
  const QString name = name_->text().trimmed(), dir = directory_->text().trimmed(), target = target_->text().trimmed();
  if (name.isEmpty()) return refuse(name_, 8074, "E4210W: ﾌﾟﾛｼﾞｪｸﾄ名を指定してください。");
  if (has_any(name, kNameRefused))
    return refuse(name_, 8077, "E4213W: 指定できない文字が含まれています。", "\r\\ / : ; * ? \" < > |");
  if (dir.isEmpty()) return refuse(directory_, 8075, "E4211W: ﾌﾟﾛｼﾞｪｸﾄのﾃﾞｨﾚｸﾄﾘを指定してください。");
  if (has_any(dir, kPathRefused))
    return refuse(directory_, 8079, "E4215W: 指定できない文字が含まれています。", "\r; * ? \" < > |");
  const std::string full = full_folder(directory_->text());
  const int r = check_folder(directory_, full);
  if (r < 0) return false;
  // Only noted here. Nothing is created while a later check or the question in on_apply can still
  // refuse the page.
  if (r == 0) to_make.push_back(full);
  if (target.isEmpty()) return refuse(target_, 8076, "E4212W: ﾀｰｹﾞｯﾄﾌｧｲﾙ名を指定してください。");
  if (has_any(target, kPathRefused))
    return refuse(target_, 8078, "E4214W: 指定できない文字が含まれています。", "\r; * ? \" < > |");
  const std::string t = target_->text().toStdString();
  // Either separator is accepted. A bare file name has no folder of its own to check and goes with
  // the project folder.
  const size_t slash = t.find_last_of("\\/");
  if (slash != std::string::npos) {
    std::string part = t.substr(0, slash + 1);
    std::replace(part.begin(), part.end(), '\\', '/');
    // A relative folder counts from the project folder: with "/w/p/", the target "obj\demo.abs"
    // gives "/w/p/obj/" and "..\out\demo.abs" gives "/w/out/".
    const std::string sub = part[0] == '/' ? part : (fs::path(full) / part).lexically_normal().string();
    const int s = check_folder(target_, sub.back() == '/' ? sub : sub + "/");
    if (s < 0) return false;
    if (s == 0) to_make.push_back(sub);
  }
  return true;
}

bool CManGuiPrjNew::on_apply() {
  // Leaves the decision to the active page, as on the workspace page.
  if (sheet_->active_kind() != 1) return true;
  std::vector<std::string> to_make;
  if (!validate(to_make)) return false;
  const int i = selected_type_index();
  // A hidden interface list means the family has no choice, and interface 0 is used.
  const int abi = abi_in_use() && abis_->currentIndex() >= 0 ? abis_->currentIndex() : 0;
  // Any configuration of any project of the workspace counts, not only the
  // active ones: each configuration builds with its own call interface.
  if (abi_in_use() && !new_workspace_->isChecked() && HasOtherCallInterface(abi) &&
      svc::ModuleMessage(8702,
                         "I0227W: ﾜｰｸｽﾍﾟｰｽには関数呼び出しｲﾝﾀﾌｪｰｽの異なるﾌﾟﾛｼﾞｪｸﾄがあります。"
                         "ｵﾌﾞｼﾞｪｸﾄは混在できません。続けますか?",
                         "", kzprj::kMbOkCancel) != kzprj::kIdOk)
    return false;
  // Every check passed (and the question answered): the folders now.
  for (const std::string& d : to_make)
    if (!made_.Make(d)) return false;
  result_.active_kind = 1;
  result_.name = name_->text().toStdString();
  result_.target = target_->text().toStdString();
  result_.directory = full_folder(directory_->text());
  result_.chip_kind = kinds_->currentText().toStdString();
  result_.mcu = mcus_->currentText().toStdString();
  // Without a selected type the project is an absolute one.
  result_.project_type = i < 0 ? 1 : type_numbers_[static_cast<size_t>(i)];
  result_.csv_file = csv_file_;
  result_.call_interface = abi;
  result_.new_workspace = new_workspace_->isChecked();
  result_.dependency = dependency_->isChecked();
  result_.depend_project = depends_->currentText().toStdString();
  // The next new project starts in the folder that holds this one.
  std::string parent = result_.directory;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  // "/w/demo/" has become "/w/demo" by now, so "/w/" is stored. Kept with its slash, it takes the
  // next project's name directly.
  SetCommonDlgDir(1, parent.substr(0, parent.find_last_of('/') + 1));
  return kzui::PropertyPage::on_apply();
}

}  // namespace

// Shows the sheet and returns 1 only after OK with a page that filled the result. Bits of the mode
// beyond the two pages are dropped.
int RunNewSheet(int mode, const NewSheetPresets& presets, NewSheetResult& result, MadeFolders& made,
                QWidget* parent) {
  CManGuiWspNewSheet sheet(mode & 3, presets, result, made, parent);
  return sheet.do_modal() == kzui::kIdOk && result.active_kind ? 1 : 0;
}

// Shows the sheet and carries out the answer on the model. Returns 1 on success and 0 when
// cancelled or refused at any step.
int NewSheetWorker(int mode, const NewSheetPresets& presets, int configurator_flag, QWidget* parent) {
  // Asked before the sheet opens, so no input is lost to a running execution.
  if (svc::M().execution().CheckNotExecuting() != 1) return 0;
  NewSheetResult r;
  // Lives to the end of the function: any return before Keep lets the destructor remove the
  // folders the sheet made.
  MadeFolders made;
  if (!RunNewSheet(mode, presets, r, made, parent)) return 0;
  kzprj::CPrjModel& model = svc::M().model();
  if (r.active_kind == 2) {
    // The open workspace has to close first; if that does not succeed, nothing new is created.
    if (model.GetWorkspace() && !model.CloseWorkspace()) return 0;
    if (!model.CreateWorkspace(r.workspace_directory, sjis_of(QString::fromStdString(r.workspace_name)))) return 0;
    made.Keep();
    return 1;
  }
  const std::string name = sjis_of(QString::fromStdString(r.name));
  if (r.new_workspace) {
    if (model.GetWorkspace() && !model.CloseWorkspace()) return 0;
    if (!model.CreateWorkspace(r.directory, name)) return 0;
    // Kept as soon as the workspace exists in the folder, even if creating the project fails
    // afterwards.
    made.Keep();
  } else if (!model.GetWorkspace()) {
    // Adding needs an open workspace; it is asked again here because the answer comes from the
    // sheet.
    return 0;
  }
  if (!model.NewProjectInWorkspace(configurator_flag, r.directory, name, sjis_of(QString::fromStdString(r.target)),
                                   sjis_of(QString::fromStdString(r.mcu)), r.csv_file, r.project_type,
                                   r.call_interface, 1))
    return 0;
  made.Keep();
  // A dependency makes sense only in an existing workspace. The result of this step is not looked
  // at: the project exists by then, so the function still returns 1.
  if (!r.new_workspace && r.dependency && !r.depend_project.empty())
    model.AddProjectToWorkspace(sjis_of(QString::fromStdString(r.depend_project)), name + ".prj");
  return 1;
}

// Takes texts in the stored encoding and shows the project page with name, target and folder
// locked. After OK the chosen type, MCU and call interface are written to the given project; no
// project or workspace is created here.
int RunProjectSheetPreset(kzprj::CPrjProject* project, const std::string& name, const std::string& target,
                          const std::string& dir) {
  auto native = [](const std::string& t) {
    const std::string n = kzsys::to_native(t);
    // If there is no native form, the text is just converted for display.
    return n.empty() ? utf8_of(t).toStdString() : n;
  };
  NewSheetPresets p;
  p.name = utf8_of(name).toStdString();
  p.target = utf8_of(target).toStdString();
  p.directory = native(dir);
  p.lock_mode = 2;
  p.project_type = IsKernivaTypeAvailable() ? 4 : 1;
  NewSheetResult r;
  MadeFolders made;
  if (!RunNewSheet(1, p, r, made)) return 0;
  // After OK the folders stay, whether or not a project was passed.
  made.Keep();
  if (project)
    SetProjectStdInfo(project, sjis_of(QString::fromStdString(r.target)), sjis_of(QString::fromStdString(r.mcu)),
                      r.project_type, "", r.csv_file, r.call_interface);
  return 1;
}

}  // namespace kzprjmod
