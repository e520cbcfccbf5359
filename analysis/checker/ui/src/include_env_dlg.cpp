// The include and environment dialog: per target family the compiler
// folder, further include folders and environment variables, kept in the
// application profile.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "kzanalyser/compiler_env_dlg.h"
#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzchkui/option_dialogs.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {


// Reads item0 up to the stored count, at most 10000 entries, so a damaged count cannot keep the
// loop going. Empty or absent entries are dropped and the rest close up: with a count of 3 and
// "Inc1" empty, the values of "Inc0" and "Inc2" become elements 0 and 1. A zero or negative count
// gives an empty list.
std::vector<std::string> profile_list(kzsettings::Profile& p, const std::string& sec, const char* count, const char* item) {
  std::vector<std::string> v;
  const int n = p.get_int(sec, count, 0);
  for (int i = 0; i < n && i < 10000; ++i) {
    std::string s = p.get_string(sec, item + std::to_string(i), "");
    if (!s.empty()) v.push_back(s);
  }
  return v;
}

// Counterpart of profile_list. Entries past a shorter new count are not erased: going from 5
// values to 2 leaves "Inc2" to "Inc4" in the profile, and profile_list passes them by because it
// stops at the count.
void write_profile_list(kzsettings::Profile& p, const std::string& sec, const char* count, const char* item,
                        const std::vector<std::string>& v) {
  p.write_int(sec, count, static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) p.write_string(sec, (item + std::to_string(i)).c_str(), v[i].c_str());
}

}  // namespace

// A target outside 0 to 2 gets the first section, so the index stays inside the array. These
// sections hold the two lists; the compiler folder lives in the cmp_section of kzchk::family.
std::string EnvironmentSection(int target) {
  static const char* const names[3] = {"Options\\EnvCcdrive", "Options\\EnvQcc817", "Options\\EnvAnsi32"};
  return names[target >= 0 && target < 3 ? target : 0];
}

// Plain concatenation: "C:\cc" with target 1 gives "C:\cc\lib\817\include", while targets 0 and 2
// share the 604 folder. An empty compiler folder leaves just "\lib\604\include".
std::string FamilyIncludeFolder(int target, const std::string& compiler_folder) {
  return compiler_folder + (target == 1 ? "\\lib\\817\\include" : "\\lib\\604\\include");
}

// Takes no values yet: build() creates the widgets and on_init_dialog() fills them, so it needs
// build() to have run. The first family is range-checked there, not here.
CIncludeEnvDlg::CIncludeEnvDlg(kzchk::CheckerApp& app, QWidget* parent, int first_family)
    : kzui::Dialog(parent), app_(app), first_(first_family) {
  setObjectName("incenv");
}

void CIncludeEnvDlg::build() {
  setWindowTitle(T(64110));
  auto* top = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  for (int t = 0; t < 3; ++t) {
    auto* page = new QWidget;
    page->setObjectName(QString::number(t));
    auto* g = new QGridLayout(page);
    auto* folder = new QLineEdit(page);
    // This name repeats on each page, so the look-ups by name start from the page widget and not
    // from the dialog.
    folder->setObjectName("CompInsDir");
    folder->setMinimumWidth(320);
    auto* browse = new QPushButton(T(64100), page);
    // Qt makes push buttons in a dialog auto-default, so Enter in a field could otherwise open the
    // folder chooser.
    browse->setAutoDefault(false);
    browse->setObjectName("CompInsDirBrowse");
    auto* fl = new QLabel(T(64111), page);
    fl->setBuddy(folder);
    g->addWidget(fl, 0, 0);
    g->addWidget(folder, 0, 1);
    g->addWidget(browse, 0, 2);
    auto* il = new QLabel(T(64112), page);
    g->addWidget(il, 1, 0, 1, 3);
    auto* own = new QLineEdit(page);
    own->setObjectName("FamilyInclude");
    own->setReadOnly(true);
    g->addWidget(own, 2, 0, 1, 3);
    includes_[t] = new CKeyList("Inc", CKeyList::Kind::folder, page);
    g->addWidget(includes_[t], 3, 0, 1, 3);
    il->setBuddy(includes_[t]->list());
    env_[t] = new CKeyList("Env", CKeyList::Kind::text, page);
    auto* el = new QLabel(T(64113), page);
    el->setBuddy(env_[t]->findChild<QLineEdit*>("EnvEdit"));
    g->addWidget(el, 4, 0, 1, 3);
    g->addWidget(env_[t], 5, 0, 1, 3);
    tabs_->addTab(page, T(kFamilyNameIds[t]));
    // FolderChanged reaches the page through tabs_, so the page has to be added before this can
    // fire.
    connect(folder, &QLineEdit::textChanged, this, [this, t] { FolderChanged(t); });
    connect(browse, &QPushButton::clicked, this, [this, t, folder] {
      std::string stored;
      // The chooser starts at the typed folder, or at an empty path when that text has no stored
      // form. Cancelling keeps the field; a choice goes in through setText, which also refreshes
      // the include line.
      std::optional<std::string> f = ChooseFolder(this, StoredFolder(t, stored) ? kzchk::native(stored) : std::string());
      if (f && !f->empty()) folder->setText(kzui::stored_path_to_qstring(*f));
    });
    // An environment variable is NAME=VALUE; one of the same name is
    // replaced, not listed twice.
    auto* edit = env_[t]->findChild<QLineEdit*>("EnvEdit");
    auto* add = env_[t]->findChild<QPushButton*>("EnvAdd");
    add->setText(T(64114));
    // Drops the handlers attached to the button so far, so that a click runs the lambda below
    // alone. It has to come before the new connection, which it would remove as well.
    add->disconnect();
    auto set = [this, t, edit] {
      const QString text = edit->text().trimmed();
      const int eq = text.indexOf('=');
      // The text is already trimmed, so eq is -1 without an equals sign and 0 without a name; both
      // are refused. "A=" passes as a variable with an empty value.
      if (eq <= 0) {
        kzui::message_box(T(64115), T(57344), kzui::kMbOk | kzui::kMbIconExclamation, this);
        edit->setFocus();
        return;
      }
      QListWidget* list = env_[t]->list();
      const int row = kzanalyser::FindVariableRow(list, text.left(eq).trimmed());
      // The split is at the first equals sign and just the name is trimmed: "LIB = a=b" becomes
      // "LIB= a=b".
      const QString entry = text.left(eq).trimmed() + "=" + text.mid(eq + 1);
      if (row >= 0) {
        list->item(row)->setText(entry);
        list->setCurrentRow(row);
      } else {
        list->addItem(entry);
        list->setCurrentRow(list->count() - 1);
      }
      edit->clear();
    };
    connect(add, &QPushButton::clicked, this, set);
    edit->disconnect(env_[t]);
    connect(edit, &QLineEdit::returnPressed, this, set);
  }
  top->addWidget(tabs_);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok_button());
  bottom->addWidget(cancel_button());
  top->addLayout(bottom);
}

bool CIncludeEnvDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  kzsettings::Profile& p = app_.profile();
  for (int t = 0; t < 3; ++t) {
    QWidget* page = tabs_->widget(t);
    // The folder as the person's path; the profile keeps the stored form.
    page->findChild<QLineEdit*>("CompInsDir")
        ->setText(kzui::stored_path_to_qstring(app_.profile_string(kzchk::family(t).cmp_section, "CompInsDir")));
    // setText emits textChanged only when the text changes, so an empty stored folder would leave
    // the include line blank without this call.
    FolderChanged(t);
    includes_[t]->set_values(profile_list(p, EnvironmentSection(t), "IncCnt", "Inc"));
    env_[t]->set_values(profile_list(p, EnvironmentSection(t), "EnvCnt", "Env"));
  }
  tabs_->setCurrentIndex(first_ >= 0 && first_ < 3 ? first_ : 0);
  return true;
}

// Callers do not use the output after a false result: they clear it, replace it by an empty path
// or refuse the input.
bool CIncludeEnvDlg::StoredFolder(int target, std::string& stored) const {
  // A Linux path, absolute or relative to the tool root, or a stored one.
  const QString typed = tabs_->widget(target)->findChild<QLineEdit*>("CompInsDir")->text().trimmed();
  return kzsys::stored_from_typed(kzui::qstring_to_path(typed), kzchk::native(app_.install_dir), stored) ==
         kzsys::NativeStatus::ok;
}

void CIncludeEnvDlg::FolderChanged(int target) {
  QWidget* page = tabs_->widget(target);
  std::string folder;
  if (!StoredFolder(target, folder)) folder.clear();
  page->findChild<QLineEdit*>("FamilyInclude")->setText(kzui::stored_path_to_qstring(FamilyIncludeFolder(target, folder)));
}

// Built from the fields as they stand, saved or not, with the family's own include folder ahead of
// the listed ones.
std::vector<std::string> CIncludeEnvDlg::Includes(int target) const {
  std::string folder;
  if (!StoredFolder(target, folder)) folder.clear();
  std::vector<std::string> v{FamilyIncludeFolder(target, folder)};
  for (const std::string& s : includes_[target]->values()) v.push_back(s);
  return v;
}

void CIncludeEnvDlg::on_ok() {
  // A folder that the stored form cannot hold is refused, on its page.
  std::string folders[3];
  // All three folders are converted before the first write, so a refusal leaves the profile as it
  // was.
  for (int t = 0; t < 3; ++t)
    if (!StoredFolder(t, folders[t])) {
      tabs_->setCurrentIndex(t);
      kzui::message_box(T(64116), T(57344), kzui::kMbOk | kzui::kMbIconExclamation, this);
      tabs_->widget(t)->findChild<QLineEdit*>("CompInsDir")->setFocus();
      return;
    }
  // A false result keeps the dialog open with nothing written.
  if (!guard().commit()) return;
  kzsettings::Profile& p = app_.profile();
  bool folder_changed = false;
  for (int t = 0; t < 3; ++t) {
    const std::string sec = kzchk::family(t).cmp_section;
    const std::string& folder = folders[t];
    if (folder != app_.profile_string(sec, "CompInsDir")) {
      p.write_string(sec, "CompInsDir", folder.c_str());
      // The open project keeps its copy, as opening it would have made it.
      if (app_.prj_open) app_.WriteSettingString(sec, "CompInsDir", folder);
      folder_changed = true;
    }
    // Both lists are written on each OK, changed or not; a changed list alone does not rewrite the
    // option files.
    write_profile_list(p, EnvironmentSection(t), "IncCnt", "Inc", includes_[t]->values());
    write_profile_list(p, EnvironmentSection(t), "EnvCnt", "Env", env_[t]->values());
  }
  // The option files name the family's include folder: they follow a new
  // compiler folder at once.
  if (folder_changed) kzchk::WriteOptionFiles(app_);
  end_dialog(kzui::kIdOk);
}

}  // namespace kzchkui
