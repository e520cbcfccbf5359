// The checker option sheet: a page per target family with its check
// settings, user include folders, user macros and message selection, and
// the key lists that the option dialogs share.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzchkui/option_dialogs.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {

// The check settings of a page: key, label, default (KZ and KZ-V, ANSI)
// and whether ANSI has it.
struct CheckKey {
  // The key serves twice: as the settings key in the family's section and as the object name by
  // which Load, Save and FollowHowToCheck find the check box.
  const char* key;
  int label;
  int kz_default, ansi_default;
  bool ansi;
};
constexpr CheckKey kCheckKeys[] = {
    {"CheckPorting", 64001, 1, 0, true},      {"CheckCodingMiss", 64002, 1, 1, true},
    {"CheckConservative", 64003, 1, 0, true}, {"CheckExtention", 64004, 1, 0, true},
    {"CheckEmbedded", 64005, 1, 1, true},     {"CheckNonArch", 64006, 1, 1, true},
    {"CheckArch", 64007, 1, 0, false},
};


// A list's values under its count key and item keys.
std::vector<std::string> read_key_list(kzchk::CheckerApp& app, const std::string& section, const char* count,
                                       const char* item) {
  // Empty items are skipped, so the result can be shorter than the stored count. With a count of 3
  // and item 1 empty, items 0 and 2 come back as two values, and the next save numbers them 0 and
  // 1. The limit of 10000 bounds the loop when the stored count is huge; a negative count gives an
  // empty list.
  std::vector<std::string> out;
  const int n = app.ReadIntProjectOrProfile(section, count, 0);
  for (int i = 0; i < n && i < 10000; ++i) {
    std::string v = app.ReadStringProjectOrProfile(section, item + std::to_string(i), "");
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

void write_key_list(kzchk::CheckerApp& app, const std::string& section, const char* count, const char* item,
                    const std::vector<std::string>& v) {
  // Items beyond the new count are not removed. If a list shrinks from 3 to 1, the keys for items
  // 1 and 2 keep their old values, but read_key_list stops at the count and does not see them.
  app.WriteIntProjectOrProfile(section, count, static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) app.WriteStringProjectOrProfile(section, item + std::to_string(i), v[i]);
}

bool is_message_number(const QString& t) {
  bool ok = false;
  // toInt reports failure through ok for empty text, for letters and for a number too large for an
  // int, so the range test sees real numbers alone.
  const int n = t.trimmed().toInt(&ok);
  return ok && n >= 1 && n <= 99999;
}

}  // namespace

// --- key lists -----------------------------------------------------------------------

CKeyList::CKeyList(const char* item_key, Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  setObjectName(item_key);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  list_ = new QListWidget(this);
  list_->setObjectName(QString(item_key) + "List");
  list_->setMinimumHeight(60);
  int row = 0;
  // A folder list has no edit field because Add asks for the folder in a dialog. Code that uses
  // edit_ must therefore first know that the kind is not folder.
  if (kind != Kind::folder) {
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString(item_key) + "Edit");
    grid->addWidget(edit_, row++, 0);
    connect(edit_, &QLineEdit::returnPressed, this, [this] { Add(); });
  }
  // The list spans four rows from the current one, beside the column of four buttons. It starts in
  // row 0 for folders and in row 1 when an edit field stands above it.
  grid->addWidget(list_, row, 0, 4, 1);
  auto button = [&](int text, int r) {
    auto* b = new QPushButton(T(text), this);
    // Keeps Return in the dialog from pressing one of the list's buttons; in the edit field,
    // Return adds the text.
    b->setAutoDefault(false);
    grid->addWidget(b, r, 1);
    return b;
  };
  QPushButton* add = button(64016, 0);
  QPushButton* remove = button(64017, 1);
  QPushButton* up = button(64018, 2);
  QPushButton* down = button(64019, 3);
  add->setObjectName(QString(item_key) + "Add");
  remove->setObjectName(QString(item_key) + "Remove");
  connect(add, &QPushButton::clicked, this, [this] { Add(); });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int r = list_->currentRow();
    if (r < 0) return;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete list_->takeItem(r);
    // The selection stays in the same row, or moves to the new last row. Removing row 2 of three
    // leaves two rows, and min(2, 1) selects row 1.
    if (list_->count() > 0) list_->setCurrentRow(std::min(r, list_->count() - 1));
  });
  for (auto [b, step] : {std::pair{up, -1}, std::pair{down, 1}})
    connect(b, &QPushButton::clicked, this, [this, step = step] {
      const int r = list_->currentRow(), to = r + step;
      // Nothing moves without a selection or past either end. The test uses the count before the
      // item is taken out.
      if (r < 0 || to < 0 || to >= list_->count()) return;
      QListWidgetItem* it = list_->takeItem(r);
      // The item is already out of the list, so to is its final row in both directions. Moving B
      // down in A, B, C takes it from row 1, leaves A, C and inserts it at row 2, giving A, C, B.
      list_->insertItem(to, it);
      list_->setCurrentRow(to);
    });
}

// A folder is listed as the person's path and kept in its stored form.
constexpr int kStoredRole = Qt::UserRole;

std::vector<std::string> CKeyList::values() const {
  std::vector<std::string> v;
  for (int i = 0; i < list_->count(); ++i) {
    const QListWidgetItem* it = list_->item(i);
    // For a folder the stored bytes are returned, not the shown text, so a path never has to be
    // converted back from its display form.
    v.push_back(kind_ == Kind::folder ? it->data(kStoredRole).toByteArray().toStdString() : it->text().toStdString());
  }
  return v;
}

void CKeyList::AddItem(const std::string& value) {
  if (kind_ != Kind::folder) return list_->addItem(QString::fromStdString(value));
  // Constructing the item with the list as its parent also appends it, so no addItem call follows.
  // Callers test for duplicates themselves.
  auto* it = new QListWidgetItem(kzui::stored_path_to_qstring(value), list_);
  it->setData(kStoredRole, QByteArray::fromStdString(value));
}

void CKeyList::set_values(const std::vector<std::string>& v) {
  list_->clear();
  for (const std::string& s : v) AddItem(s);
  if (list_->count() > 0) list_->setCurrentRow(0);
}

// Returns false when the folder dialog is cancelled or the text is refused, and true when the
// value is in the list afterwards, whether it is new or was there before.
bool CKeyList::Add() {
  QString text;
  std::string value;
  if (kind_ == Kind::folder) {
    // The folder dialog starts in the selected folder.
    const QListWidgetItem* cur = list_->currentItem();
    std::optional<std::string> f = ChooseFolder(
        this, cur ? kzchk::native(cur->data(kStoredRole).toByteArray().toStdString()) : std::string());
    if (!f || f->empty()) return false;
    value = *f;
    text = kzui::stored_path_to_qstring(value);
  } else {
    text = edit_->text().trimmed();
    const bool bad = text.isEmpty() || (kind_ == Kind::number && !is_message_number(text));
    if (bad) {
      // The message depends on the list: 64021 for a bad number, 64056 for empty text in the list
      // named "OtherOption", and 64022 for empty text elsewhere. The field then keeps its text,
      // selected for typing over.
      kzui::message_box(T(kind_ == Kind::number ? 64021 : objectName() == "OtherOption" ? 64056 : 64022), T(57344),
                        kzui::kMbOk | kzui::kMbIconExclamation, this);
      edit_->setFocus();
      edit_->selectAll();
      return false;
    }
    // Numbers are brought to one spelling before the duplicate search: "007" becomes "7" and so
    // matches a 7 already listed.
    if (kind_ == Kind::number) text = QString::number(text.toInt());
    edit_->clear();
    value = text.toStdString();
  }
  // A text already listed is selected, not listed twice.
  const QList<QListWidgetItem*> same = list_->findItems(text, Qt::MatchExactly);
  if (!same.isEmpty()) {
    list_->setCurrentItem(same.front());
    return true;
  }
  AddItem(value);
  list_->setCurrentRow(list_->count() - 1);
  return true;
}

// --- the pages ---------------------------------------------------------------------

CCheckOptionPage::CCheckOptionPage(kzchk::CheckerApp& app, int target)
    : kzui::PropertyPage(T(kFamilyNameIds[target])), app_(app), target_(target) {
  setObjectName(QString::number(target));
}

void CCheckOptionPage::build() {
  auto* top = new QVBoxLayout(this);
  auto* all = new QCheckBox(T(64000), this);
  all->setObjectName("HowToCheck");
  top->addWidget(all);
  auto* group = new QGroupBox(T(64008), this);
  auto* checks = new QGridLayout(group);
  int n = 0;
  for (const CheckKey& k : kCheckKeys) {
    // The ANSI page has no "CheckArch" box, so code that looks the boxes up by key has to accept a
    // null result.
    if (target_ == 2 && !k.ansi) continue;
    auto* c = new QCheckBox(T(k.label), group);
    c->setObjectName(k.key);
    // Two boxes to a row, counted by the boxes really made, so a skipped key leaves no gap. The
    // box with n = 3 goes to row 1, column 1.
    checks->addWidget(c, n / 2, n % 2);
    ++n;
  }
  top->addWidget(group);
  // The porting mode and its type: kept for the checker, no switch of
  // their own in the option file.
  auto* porting_row = new QHBoxLayout;
  auto* porting = new QCheckBox(T(64023), this);
  porting->setObjectName("CheckPortingMode");
  auto* porting_type = new QSpinBox(this);
  porting_type->setObjectName("CheckPortingModeType");
  porting_type->setRange(0, 99);
  auto* porting_label = new QLabel(T(64024), this);
  porting_label->setBuddy(porting_type);
  porting_row->addWidget(porting);
  porting_row->addWidget(porting_label);
  porting_row->addWidget(porting_type);
  porting_row->addStretch();
  top->addLayout(porting_row);
  connect(porting, &QCheckBox::toggled, porting_type, &QWidget::setEnabled);
  auto* lang_row = new QHBoxLayout;
  auto* lang = new QComboBox(this);
  lang->setObjectName("Language");
  lang->addItems({T(64011), T(64012)});
  auto* lang_label = new QLabel(T(64010), this);
  lang_label->setBuddy(lang);
  lang_row->addWidget(lang_label);
  lang_row->addWidget(lang);
  lang_row->addStretch();
  top->addLayout(lang_row);
  auto* lists = new QGridLayout;
  includes_ = new CKeyList("User_Inc", CKeyList::Kind::folder, this);
  macros_ = new CKeyList("User_Mac", CKeyList::Kind::text, this);
  messages_ = new CKeyList("Msg", CKeyList::Kind::number, this);
  auto label = [this](int text, QWidget* buddy) {
    auto* l = new QLabel(T(text), this);
    l->setBuddy(buddy);
    return l;
  };
  // The folder list has no edit field, so its label takes the list itself as buddy; the other two
  // labels lead to their edit fields.
  lists->addWidget(label(64013, includes_->list()), 0, 0, 1, 2);
  lists->addWidget(includes_, 1, 0, 1, 2);
  lists->addWidget(label(64014, macros_->findChild<QLineEdit*>("User_MacEdit")), 2, 0);
  lists->addWidget(label(64015, messages_->findChild<QLineEdit*>("MsgEdit")), 2, 1);
  lists->addWidget(macros_, 3, 0);
  lists->addWidget(messages_, 3, 1);
  top->addLayout(lists);
  connect(all, &QCheckBox::toggled, this, [this] { FollowHowToCheck(); });
}

bool CCheckOptionPage::on_init_dialog() {
  Load();
  return true;
}

// Checking "HowToCheck" greys the single checks but leaves their state alone. Save still writes
// them, and they come back when the box is cleared.
void CCheckOptionPage::FollowHowToCheck() {
  const bool all = findChild<QCheckBox*>("HowToCheck")->isChecked();
  for (const CheckKey& k : kCheckKeys)
    if (auto* c = findChild<QCheckBox*>(k.key)) c->setEnabled(!all);
}

void CCheckOptionPage::Load() {
  const std::string sec = kzchk::family(target_).chk_section;
  auto get = [&](const char* key, int def) { return app_.ReadIntProjectOrProfile(sec, key, def); };
  findChild<QCheckBox*>("HowToCheck")->setChecked(get("HowToCheck", 0) != 0);
  // Each family has its own default for a key that is not stored. "CheckPorting", for example,
  // starts checked on the pages for targets 0 and 1 and unchecked on the ANSI page.
  for (const CheckKey& k : kCheckKeys)
    if (auto* c = findChild<QCheckBox*>(k.key)) c->setChecked(get(k.key, target_ == 2 ? k.ansi_default : k.kz_default) != 0);
  auto* porting = findChild<QCheckBox*>("CheckPortingMode");
  porting->setChecked(get("CheckPortingMode", 0) != 0);
  auto* porting_type = findChild<QSpinBox*>("CheckPortingModeType");
  // The spin box holds the value to its range of 0 to 99: a stored 150 shows as 99, and Save then
  // writes 99.
  porting_type->setValue(get("CheckPortingModeType", 0));
  // Set by hand because toggled is not sent when the check state does not change. A new box is
  // unchecked, so loading 0 would leave the type field enabled. The call at the end of Load is
  // there for the same reason.
  porting_type->setEnabled(porting->isChecked());
  // Any stored value other than 0 selects the second entry. Without a stored value the choice
  // follows the language of the interface.
  findChild<QComboBox*>("Language")->setCurrentIndex(get("Language", app_.japanese_resources ? 0 : 1) == 0 ? 0 : 1);
  includes_->set_values(read_key_list(app_, sec, "IPathCnt", "User_Inc"));
  macros_->set_values(read_key_list(app_, sec, "MacCnt", "User_Mac"));
  messages_->set_values(read_key_list(app_, sec, "MsgCnt", "Msg"));
  FollowHowToCheck();
}

// Writes to the keys and section that Load reads. In option-file mode the same calls act on the
// marked member's settings, so the page needs no separate path for them.
void CCheckOptionPage::Save() {
  const std::string sec = kzchk::family(target_).chk_section;
  auto put = [&](const char* key, int v) { app_.WriteIntProjectOrProfile(sec, key, v); };
  put("HowToCheck", findChild<QCheckBox*>("HowToCheck")->isChecked() ? 1 : 0);
  put("Language", findChild<QComboBox*>("Language")->currentIndex());
  put("CheckPortingMode", findChild<QCheckBox*>("CheckPortingMode")->isChecked() ? 1 : 0);
  put("CheckPortingModeType", findChild<QSpinBox*>("CheckPortingModeType")->value());
  for (const CheckKey& k : kCheckKeys)
    if (auto* c = findChild<QCheckBox*>(k.key)) put(k.key, c->isChecked() ? 1 : 0);
  write_key_list(app_, sec, "IPathCnt", "User_Inc", includes_->values());
  write_key_list(app_, sec, "MacCnt", "User_Mac", macros_->values());
  write_key_list(app_, sec, "MsgCnt", "Msg", messages_->values());
}

bool CCheckOptionPage::on_apply() {
  Save();
  return true;
}

// --- the sheet ---------------------------------------------------------------------

COptionSheet::COptionSheet(kzchk::CheckerApp& app, QWidget* parent, int first_page)
    : kzui::PropertySheet(T(65115), parent), app_(app) {
  setObjectName("65115");
  set_no_apply(true);
  // In option-file mode the pages read the marked member's control file.
  if (app_.option_file_mode()) app_.members.SelectOptionFiles(app_);
  for (int t = 0; t < 3; ++t) {
    pages_[t] = new CCheckOptionPage(app_, t);
    add_page(pages_[t]);
  }
  // A page number outside 0 to 2 opens the first page.
  set_active_page(first_page >= 0 && first_page < 3 ? first_page : 0);
}

int COptionSheet::DoModal() { return do_modal() == kzui::kIdOk ? 1 : 2; }

// Builds the files from the settings, not from the widgets, so edits count once the pages have
// saved them. Call it after DoModal.
std::vector<std::string> COptionSheet::WriteOptionFiles() { return kzchk::WriteOptionFiles(app_); }

}  // namespace kzchkui
