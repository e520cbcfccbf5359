// The debug page 5229 with its general category 5299 (alias file, further
// start parameters) and setup category 5300. Setup files are copied at
// once through a temporary file renamed over the target; files no longer
// listed are only recorded, and deleted by exact path when the settings
// are applied.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "kzbld/setup.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/supfiles.h"
#include "kzprjmod/wrap.h"
#include "kzsys/files.h"
#include "kzui/helpers.h"
#include "kzui/services.h"
#include "kztolopt/debug.h"
#include "kztolopt/settings.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::shown_path;
using kzprjmod::stored;
using kzprjmod::stored_path;
using kzprjmod::tr2;

namespace {

// A native path chosen in a file dialog in the stored form.
// A row of the sorted setup name list, at its place; its index.
int add_row(QListWidget* list, const QString& name) {
  const int at = kzui::insert_sorted(list, name);
  list->item(at)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return at;
}

std::string stored_of_native(const std::string& native) {
  const std::string win = kzsys::from_native(native);
  std::string out;
  return kzsys::utf8_to_sjis(win, out) ? out : win;
}

bool exists(const std::string& path) { return ::access(native_of(path).c_str(), F_OK) == 0; }

// The alias file as a person reads it (a Linux path) and as the project
// keeps it, its quotes kept.
bool quoted(const std::string& s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }
QString shown_alias(const std::string& s) {
  return quoted(s) ? QStringLiteral("\"") + shown_path(s.substr(1, s.size() - 2)) + QStringLiteral("\"")
                   : shown_path(s);
}
std::string stored_alias(const QString& t) {
  const std::string s = t.toStdString();
  return quoted(s) ? "\"" + stored_path(QString::fromStdString(s.substr(1, s.size() - 2))) + "\"" : stored_path(t);
}

// The whole file copied through a temporary file beside the target.
bool copy_file(const std::string& from, const std::string& to) {
  std::string data;
  return kzsys::read_file(native_of(from), data) && kzsys::write_file_atomic(native_of(to), data);
}

}  // namespace

CManGuiTolOptDbg::CManGuiTolOptDbg() : CManGuiTolOptFrame(kPageDebug, 5229, tr2("ﾃﾞﾊﾞｯｸﾞ", "Debug"), false) {
  AddCategory(page_text(8651, "一般", "General"), new DbgGeneralCategory());
  AddCategory(page_text(8652, "ｾｯﾄｱｯﾌﾟ", "Setup"), new DbgSetupCategory());
}

void CManGuiTolOptDbg::build() {
  CManGuiTolOptFrame::build();
  // The debug options have no own settings to go back from.
  if (QWidget* back = kzui::find_control(this, 6244)) back->hide();
}

// General.

DbgGeneralCategory::DbgGeneralCategory() : DbgCategory(5299) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* alias_label = list_ids::make_label(this, tr2("ｴｲﾘｱｽﾌｧｲﾙ(&A):", "&Alias file:"), 6204);
  alias_ = new QLineEdit(this);
  alias_->setMaxLength(259);
  kzui::set_control_id(alias_, 6203);
  alias_label->setBuddy(alias_);
  browse_ = list_ids::make_button(this, QStringLiteral("&..."), 6200);
  auto* params_label = list_ids::make_label(this, tr2("その他のﾊﾟﾗﾒｰﾀ(&P):", "Other &parameters:"), 6202);
  params_ = new QLineEdit(this);
  params_->setMaxLength(259);
  kzui::set_control_id(params_, 6201);
  params_label->setBuddy(params_);
  grid->addWidget(alias_label, 0, 0, 1, 2);
  grid->addWidget(alias_, 1, 0);
  grid->addWidget(browse_, 1, 1);
  grid->addWidget(params_label, 2, 0, 1, 2);
  grid->addWidget(params_, 3, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(0, 1);
  browse_->installEventFilter(this);
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  auto typed = [this](QLineEdit* e, uint32_t bit, bool trim) {
    DbgData* r = record();
    if (!r || !frame() || frame()->loading()) return;
    if (bit == DbgData::kAlias) r->first_setup = stored_alias(trim ? e->text().trimmed() : e->text());
    else r->text = stored(trim ? e->text().trimmed() : e->text());
    r->mask |= DbgData::kGroupOptions | bit;
    if (QWidget* apply = kzui::find_control(window(), 6071)) apply->setEnabled(true);
  };
  connect(alias_, &QLineEdit::textChanged, this, [this, typed] { typed(alias_, DbgData::kAlias, true); });
  connect(params_, &QLineEdit::textChanged, this, [this, typed] { typed(params_, DbgData::kOptions, false); });
}

void DbgGeneralCategory::LoadFromData() {
  DbgData* r = record();
  if (!r || locked()) return;
  if (!guarded_ && frame()) {
    guarded_ = true;
    // Leaving a field commits what was typed (not for Cancel or the dialog
    // itself: the guard's exemptions).
    for (auto [field, bit] : {std::pair{alias_, uint32_t{DbgData::kAlias}}, std::pair{params_, uint32_t{DbgData::kOptions}}})
      frame()->guard().add(field, [this, bit](const QString&) {
        if (DbgData* d = record(); d && !locked() && (d->mask & bit)) Commit();
        return QString();
      });
  }
  params_->setText(shown(r->text));
  alias_->setText(shown_alias(r->first_setup));
}

void DbgGeneralCategory::OnBrowse() {
  if (locked()) return;
  kzui::FileDialogRequest q;
  q.open = true;
  q.filter = page_text(8397, "ｴｲﾘｱｽﾌｧｲﾙ(*.lst)|*.lst|すべて(*.*)|*.*||", "Alias files (*.lst)|*.lst|All files (*.*)|*.*||");
  q.folder = QString::fromStdString(kzprjmod::GetCommonDlgDir(7));
  const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, q);
  if (!res.ok || res.paths.isEmpty() || res.paths.front().isEmpty()) return;
  const std::string native = res.paths.front().toStdString();
  kzprjmod::SetCommonDlgDir(7, native.substr(0, native.rfind('/') + 1));
  // A browsed file keeps its quotes (the debugger's reader takes them off).
  alias_->setText(QStringLiteral("\"") + res.paths.front() + QStringLiteral("\""));
  alias_->selectAll();
  if (DbgData* r = record()) {
    r->first_setup = stored_alias(alias_->text());
    r->mask |= DbgData::kGroupOptions | DbgData::kAlias;
    Commit();
  }
}

// Setup files.

DbgSetupCategory::DbgSetupCategory() : DbgCategory(5300) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* current_label = list_ids::make_label(this, tr2("有効なｾｯﾄｱｯﾌﾟ(&V):", "&Valid setup:"), 6207);
  current_box_ = new QComboBox(this);
  kzui::set_control_id(current_box_, 6208);
  current_label->setBuddy(current_box_);
  auto* name_label = list_ids::make_label(this, tr2("ｾｯﾄｱｯﾌﾟ名(&N):", "Setup &name:"), 6209);
  name_ = new QLineEdit(this);
  name_->setMaxLength(255);
  kzui::set_control_id(name_, 6210);
  name_label->setBuddy(name_);
  auto* list_label = list_ids::make_label(this, tr2("ｾｯﾄｱｯﾌﾟ名ﾘｽﾄ(&L):", "Setup name &list:"), 6211);
  list_ = new QListWidget(this);
  kzui::set_control_id(list_, 6212);
  list_label->setBuddy(list_);
  add_ = list_ids::make_button(this, tr2("設定追加(&A)...", "&Add Setting..."), 6213);
  browse_ = list_ids::make_button(this, tr2("参照追加(&B)...", "Add by &Browsing..."), 6214);
  rename_ = list_ids::make_button(this, tr2("ｾｯﾄｱｯﾌﾟ名変更(&R)", "&Rename"), 6215);
  change_ = list_ids::make_button(this, tr2("設定変更(&C)...", "&Change Setting..."), 6216);
  remove_ = list_ids::make_button(this, tr2("削除(&D)", "&Delete"), 6217);
  grid->addWidget(current_label, 0, 0);
  grid->addWidget(current_box_, 0, 1, 1, 2);
  grid->addWidget(name_label, 1, 0);
  grid->addWidget(name_, 1, 1);
  grid->addWidget(add_, 1, 2);
  grid->addWidget(list_label, 2, 0, 1, 2);
  grid->addWidget(browse_, 2, 2);
  grid->addWidget(list_, 3, 0, 5, 2);
  grid->addWidget(rename_, 3, 2);
  grid->addWidget(change_, 4, 2);
  grid->addWidget(remove_, 5, 2);
  grid->setRowStretch(7, 1);
  grid->setColumnStretch(1, 1);
  controls_ = {current_label, name_label, list_label, current_box_, name_, list_, add_, browse_, rename_, change_, remove_};
  DefaultWhileTyping(name_, add_);
  for (QPushButton* b : {add_, browse_, rename_, change_, remove_}) b->installEventFilter(this);
  connect(add_, &QPushButton::clicked, this, [this] { OnAddSetting(); });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(rename_, &QPushButton::clicked, this, [this] { OnRename(); });
  connect(change_, &QPushButton::clicked, this, [this] { OnChange(); });
  connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
  connect(current_box_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnCurrentChosen(i); });
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const int row = Selected();
    name_->setText(row >= 0 ? list_->item(row)->text() : QString());
    list_ids::caret_to_end(name_);
    UpdateButtons();
  });
}

int DbgSetupCategory::Selected() const {
  const auto items = list_->selectedItems();
  return items.isEmpty() ? -1 : list_->row(items.front());
}

void DbgSetupCategory::Enable(bool on) {
  for (QWidget* w : controls_) w->setEnabled(on);
}

void DbgSetupCategory::LoadFromData() {
  {
    const QSignalBlocker a(list_), b(current_box_), c(name_);
    list_->clear();
    current_box_->clear();
    name_->clear();
  }
  paths_.clear();
  config_dir_.clear();
  current_.clear();
  DbgData* r = record();
  if (locked() || !r) return;
  config_dir_ = r->configDir;
  if (config_dir_.empty() || kzprjmod::CallYiDebCheckDebug() != 0) {
    Enable(false);
    return;
  }
  {
    const QSignalBlocker a(list_);
    for (const std::string& p : r->setups) {
      const QString name = shown(kzopt::SplitPathParts(p, kzopt::kPartName));
      kzui::insert_sorted(current_box_, name);
      const int at = add_row(list_, name);
      paths_.insert(paths_.begin() + at, p);
    }
  }
  current_ = r->second_setup;
  current_box_->setCurrentIndex(
      current_.empty() ? -1 : current_box_->findText(shown(kzopt::SplitPathParts(current_, kzopt::kPartName)), Qt::MatchFixedString));
  Enable(true);
  UpdateButtons();
}

void DbgSetupCategory::UpdateButtons() {
  const bool typed = !name_->text().isEmpty(), selected = Selected() >= 0;
  if (config_dir_.empty()) return;
  add_->setEnabled(typed);
  browse_->setEnabled(typed);
  rename_->setEnabled(typed && selected);
  change_->setEnabled(selected);
  remove_->setEnabled(selected);
}

void DbgSetupCategory::Commit() { ListCategory::Commit(); }

bool DbgSetupCategory::CheckName(bool rename) {
  const int selected = Selected();
  if (rename && selected < 0) {
    if (list_->count() > 0)
      page_message(8095, "E4231W: ﾘｽﾄの選択項目がありません。", "E4231W: No entry of the list is selected.", "", kzprj::kMbOk);
    return false;
  }
  const QString typed = name_->text(), name = typed.trimmed();
  auto refuse = [this](uint32_t id, const char* ja, const char* en, const std::string& after) {
    page_message(id, ja, en, after, kzprj::kMbOk);
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
    return false;
  };
  if (name.isEmpty())
    return refuse(8098, "E4234W: ﾀｲﾄﾙ名を指定して下さい。", "E4234W: Specify the title name.", "");
  // No character that a file name may not hold, no ".." and no leading
  // ".": the file stays in the configuration folder.
  static const QString kRefused = QStringLiteral("\\/:;*?\"<>|");
  if (std::any_of(typed.begin(), typed.end(), [](QChar c) { return kRefused.contains(c); }) ||
      typed.contains(QStringLiteral("..")) || name.startsWith('.'))
    return refuse(8077, "E4213W: 指定できない文字が含まれています。", "E4213W: The name holds characters that cannot be used.",
                  "\r\n \\ / : ; * ? \" < > | .. .");
  for (int i = 0; i < list_->count(); ++i)
    if ((!rename || i != selected) && list_->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
      return refuse(8094, "E4230W: 名前が重複しています。", "E4230W: The name is already in use.", "");
  return true;
}

std::string DbgSetupCategory::TargetPath() const {
  std::string dir = config_dir_;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return kzopt::SplitPathParts(dir, kzopt::kPartDrive | kzopt::kPartDir) + stored(name_->text()) + ".sup";
}

void DbgSetupCategory::SetCurrent(const std::string& path) {
  current_ = path;
  if (DbgData* r = record()) {
    r->second_setup = path;
    r->mask |= DbgData::kGroupSetup | DbgData::kCurrent;
  }
}

void DbgSetupCategory::Register(const std::string& path) {
  DbgData* r = record();
  if (!r) return;
  const QString name = shown(kzopt::SplitPathParts(path, kzopt::kPartName));
  const int at = add_row(list_, name);
  paths_.insert(paths_.begin() + at, path);
  r->setups.insert(r->setups.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(r->setups.size())), path);
  r->mask |= DbgData::kGroupSetup | DbgData::kRegistered;
  kzui::insert_sorted(current_box_, name);
  if (current_.empty()) {
    SetCurrent(path);
    current_box_->setCurrentIndex(current_box_->findText(name, Qt::MatchFixedString));
  } else {
    current_box_->setCurrentIndex(current_box_->findText(shown(kzopt::SplitPathParts(current_, kzopt::kPartName)),
                                                         Qt::MatchFixedString));
  }
  if (r->removed) r->removed->push_back(path);
  list_->clearSelection();
  list_->setCurrentRow(at);
  Commit();
}

void DbgSetupCategory::Ending() {
  const int row = Selected();
  name_->setText(row >= 0 ? list_->item(row)->text() : QString());
  list_ids::caret_to_end(name_);
  name_->setFocus(Qt::OtherFocusReason);
  UpdateButtons();
}

bool DbgSetupCategory::MayReplace(const std::string& path, const std::string& entry) {
  if (!exists(path) || kzsys::same_file(native_of(path), native_of(entry))) return true;
  return page_message(8673, "I0224W: ﾌｧｲﾙは既に存在します。上書きしますか?", "I0224W: The file already exists. Overwrite it?",
                      "\r\n" + kzprj::MessagePath(path), kzprj::kMbYesNo) == kzprj::kIdYes;
}

void DbgSetupCategory::OnAddSetting() {
  if (locked() || !CheckName(false)) return;
  if (DbgData* r = record()) {
    const std::string target = TargetPath();
    if (!kzprjmod::RunSupSetupWizard(r->config, target)) return;
    char type[260] = {0};
    kzprjmod::CallYiDebGetDebuggerDLLType(type);
    if (!type[0]) kzbld::SetMcuChangeFlag(native_of(target));
    Register(target);
  }
  Ending();
}

void DbgSetupCategory::OnBrowse() {
  if (locked() || !CheckName(false)) return;
  kzui::FileDialogRequest q;
  q.open = true;
  q.filter = page_text(8527, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.sup)|*.sup|すべて(*.*)|*.*||", "Setup files (*.sup)|*.sup|All files (*.*)|*.*||");
  q.folder = QString::fromStdString(kzprjmod::GetCommonDlgDir(4));
  const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, q);
  if (!res.ok || res.paths.isEmpty() || res.paths.front().isEmpty()) return;
  const std::string native = res.paths.front().toStdString();
  kzprjmod::SetCommonDlgDir(4, native.substr(0, native.rfind('/') + 1));
  const std::string chosen = stored_of_native(native), target = TargetPath();
  if (!kzopt::EqualNoCase(chosen, target)) {
    if (!exists(chosen)) {
      page_message(8057, "E4138W: ﾌｧｲﾙが見つかりません。\r", "E4138W: The file was not found.\r", "\n" + kzprj::MessagePath(chosen),
                   kzprj::kMbOk);
      return;
    }
    if (!MayReplace(target, chosen)) return;
    if (!copy_file(chosen, target)) {
      page_message(8056, "E4137W: ﾌｧｲﾙをｺﾋﾟｰできません。\r", "E4137W: The file cannot be copied.\r", "\n" + kzprj::MessagePath(target),
                   kzprj::kMbOk);
      return;
    }
  }
  Register(target);
  Ending();
}

void DbgSetupCategory::OnChange() {
  if (locked() || list_->count() == 0) return;
  const int row = Selected();
  if (row < 0) {
    page_message(8095, "E4231W: ﾘｽﾄの選択項目がありません。", "E4231W: No entry of the list is selected.", "", kzprj::kMbOk);
    return;
  }
  if (DbgData* r = record(); r && kzprjmod::RunSupSetupWizard(r->config, paths_[static_cast<size_t>(row)])) {
    r->mask |= DbgData::kGroupSetup | DbgData::kRegistered;
    Commit();
  }
  Ending();
}

void DbgSetupCategory::OnRename() {
  if (locked() || !CheckName(true)) return;
  const int row = Selected();
  const std::string old_path = paths_[static_cast<size_t>(row)], new_path = TargetPath();
  DbgData* r = record();
  if (r) {
    if (!kzopt::EqualNoCase(old_path, new_path)) {
      if (!exists(old_path)) {
        if (page_message(8059, "E4140W: ﾌｧｲﾙが存在しません。作成しますか?\r", "E4140W: The file does not exist. Create it?\r",
                         "\n" + kzprj::MessagePath(new_path), kzprj::kMbYesNo) != kzprj::kIdYes)
          return;
        if (!kzprjmod::RunSupSetupWizard(r->config, old_path)) {
          // What the wizard may have left, by its exact path.
          ::unlink(native_of(old_path).c_str());
          return;
        }
      }
      if (!MayReplace(new_path, old_path)) return;
      if (!copy_file(old_path, new_path)) {
        page_message(8056, "E4137W: ﾌｧｲﾙをｺﾋﾟｰできません。\r", "E4137W: The file cannot be copied.\r", "\n" + kzprj::MessagePath(new_path),
                     kzprj::kMbOk);
        return;
      }
    } else if (old_path != new_path && exists(old_path)) {
      // Only the letter case changes: the file itself is renamed (the new
      // name spelt as typed, not matched to the old file's case).
      const std::string from = native_of(old_path);
      const std::string to = from.substr(0, from.rfind('/') + 1) +
                             shown(kzopt::SplitPathParts(new_path, kzopt::kPartName | kzopt::kPartExt)).toStdString();
      if (std::rename(from.c_str(), to.c_str()) != 0) {
        page_message(8056, "E4137W: ﾌｧｲﾙをｺﾋﾟｰできません。\r", "E4137W: The file cannot be copied.\r", "\n" + kzprj::MessagePath(new_path),
                     kzprj::kMbOk);
        return;
      }
    }
    const QString old_name = list_->item(row)->text();
    delete list_->takeItem(row);
    paths_.erase(paths_.begin() + row);
    const QString new_name = shown(kzopt::SplitPathParts(new_path, kzopt::kPartName));
    const int at = add_row(list_, new_name);
    paths_.insert(paths_.begin() + at, new_path);
    auto& s = r->setups;
    auto it = std::find_if(s.begin() + std::min<std::ptrdiff_t>(row, static_cast<std::ptrdiff_t>(s.size())), s.end(),
                           [&](const std::string& p) { return kzopt::EqualNoCase(p, old_path); });
    if (it == s.end()) it = std::find_if(s.begin(), s.end(), [&](const std::string& p) { return kzopt::EqualNoCase(p, old_path); });
    if (it != s.end()) s.erase(it);
    s.insert(s.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(s.size())), new_path);
    r->mask |= DbgData::kGroupSetup | DbgData::kRegistered;
    const int old_entry = current_box_->findText(old_name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (old_entry >= 0) current_box_->removeItem(old_entry);
    kzui::insert_sorted(current_box_, new_name);
    if (kzopt::EqualNoCase(old_path, current_)) SetCurrent(new_path);
    current_box_->setCurrentIndex(
        current_box_->findText(shown(kzopt::SplitPathParts(current_, kzopt::kPartName)), Qt::MatchFixedString));
    if (r->removed) {
      r->removed->push_back(old_path);
      r->removed->push_back(new_path);
    }
    list_->clearSelection();
    list_->setCurrentRow(at);
    Commit();
  }
  Ending();
}

void DbgSetupCategory::OnRemove() {
  if (locked() || list_->count() == 0) return;
  const int row = Selected();
  if (row < 0) {
    page_message(8095, "E4231W: ﾘｽﾄの選択項目がありません。", "E4231W: No entry of the list is selected.", "", kzprj::kMbOk);
    return;
  }
  if (DbgData* r = record()) {
    const std::string path = paths_[static_cast<size_t>(row)];
    if (r->removed) r->removed->push_back(path);
    const QString name = list_->item(row)->text();
    {
      const QSignalBlocker block(list_);
      delete list_->takeItem(row);
    }
    paths_.erase(paths_.begin() + row);
    auto& s = r->setups;
    auto it = std::find_if(s.begin() + std::min<std::ptrdiff_t>(row, static_cast<std::ptrdiff_t>(s.size())), s.end(),
                           [&](const std::string& p) { return kzopt::EqualNoCase(p, path); });
    if (it == s.end()) it = std::find_if(s.begin(), s.end(), [&](const std::string& p) { return kzopt::EqualNoCase(p, path); });
    if (it != s.end()) s.erase(it);
    r->mask |= DbgData::kGroupSetup | DbgData::kRegistered;
    const int entry = current_box_->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (entry >= 0) current_box_->removeItem(entry);
    if (path != current_) {
      current_box_->setCurrentIndex(
          current_box_->findText(shown(kzopt::SplitPathParts(current_, kzopt::kPartName)), Qt::MatchFixedString));
    } else if (current_box_->count() == 0) {
      current_box_->setCurrentIndex(-1);
      SetCurrent({});
    } else {
      current_box_->setCurrentIndex(0);
      SetCurrent(paths_.front());
    }
    Commit();
  }
  Ending();
}

void DbgSetupCategory::OnCurrentChosen(int index) {
  if (locked() || index < 0 || index >= static_cast<int>(paths_.size())) return;
  SetCurrent(paths_[static_cast<size_t>(index)]);
  Commit();
}

}  // namespace kztolopt
