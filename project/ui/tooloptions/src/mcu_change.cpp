// The MCU change dialog 5308: the CPU information files (list 6250, item
// data 0 built in, 1 the user's; the same files in the current-setting
// combo 6253), the chip kinds of the chosen file (6255) and their MCUs
// (6254, with an edit field that completes a typed name). Add (6251) and
// Delete (6252, the user's entries only) change the list; the manager's
// user list takes the user's entries only at OK.
#include "kztolopt/mcuchange.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "kzopt/family.h"
#include "kzopt/paths.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/module.h"
#include "kzsys/drives.h"
#include "kzui/helpers.h"
#include "kzui/services.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

namespace change_ids {

constexpr int kChangeDialogId = 5308, kKindGroup = 6247, kMcuGroup = 6248, kFileGroup = 6249, kList = 6250, kAdd = 6251,
              kDelete = 6252, kCurrent = 6253, kChangeMcu = 6254, kChangeKind = 6255, kCurrentLabel = 6246;
constexpr int kRoleUser = Qt::UserRole;

int min_version() {
  kzprjmod::CFamilyAdapter* a = kzprjmod::CManagerModule::instance().adapter();
  return a ? a->GetMinChipListVersion() : 0;
}

// The file check: 0 usable, 1 too old, 2 no first line, 3 unreadable.
int check_csv(const std::string& win) { return kzprjmod::ReadChipCsvFile(native_of(win), min_version()); }

std::vector<std::string> kinds_of(const std::string& csv) {
  std::vector<std::string> out;
  kzprjmod::ListCsvFamilies(native_of(csv), kzprjmod::CManagerModule::instance().families(), out);
  return out;
}

int find_no_case(QComboBox* box, const QString& text) { return box->findText(text, Qt::MatchFixedString); }

}  // namespace change_ids
using namespace change_ids;

McuChangeDialog::McuChangeDialog(QWidget* parent) : kzui::Dialog(parent) {}

void McuChangeDialog::build() {
  kzui::set_control_id(this, kChangeDialogId);
  setWindowTitle(tr2("MCU変更", "Change MCU"));
  auto* layout = new QVBoxLayout(this);
  auto* files = new QGroupBox(tr2("CPU情報ﾌｧｲﾙ一覧", "CPU information files"), this);
  kzui::set_control_id(files, kFileGroup);
  auto* fl = new QGridLayout(files);
  list_ = new QListWidget(files);
  kzui::set_control_id(list_, kList);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  add_ = new QPushButton(tr2("追加(&A)...", "&Add..."), files);
  kzui::set_control_id(add_, kAdd);
  delete_ = new QPushButton(tr2("削除(&D)", "&Delete"), files);
  kzui::set_control_id(delete_, kDelete);
  for (QPushButton* b : {add_, delete_}) b->setAutoDefault(false);
  fl->addWidget(list_, 0, 0, 3, 1);
  fl->addWidget(add_, 0, 1);
  fl->addWidget(delete_, 1, 1);
  fl->setRowStretch(2, 1);
  layout->addWidget(files, 1);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(tr2("現在の設定(&S):", "Current &setting:"), this);
  kzui::set_control_id(label, kCurrentLabel);
  current_ = new QComboBox(this);
  kzui::set_control_id(current_, kCurrent);
  label->setBuddy(current_);
  row->addWidget(label);
  row->addWidget(current_, 1);
  layout->addLayout(row);
  auto* choices = new QHBoxLayout;
  auto* kg = new QGroupBox(tr2("ﾁｯﾌﾟ種別", "Chip kind"), this);
  kzui::set_control_id(kg, kKindGroup);
  kind_ = new QComboBox(kg);
  kzui::set_control_id(kind_, kChangeKind);
  (new QVBoxLayout(kg))->addWidget(kind_);
  auto* mg = new QGroupBox(tr2("ﾀｰｹﾞｯﾄMCU", "Target MCU"), this);
  kzui::set_control_id(mg, kMcuGroup);
  mcu_ = new QComboBox(mg);
  mcu_->setEditable(true);
  mcu_->setInsertPolicy(QComboBox::NoInsert);
  mcu_->setCompleter(nullptr);
  kzui::set_control_id(mcu_, kChangeMcu);
  mcu_->installEventFilter(this);
  mcu_->lineEdit()->installEventFilter(this);
  (new QVBoxLayout(mg))->addWidget(mcu_);
  choices->addWidget(kg, 1);
  choices->addWidget(mg, 1);
  layout->addLayout(choices);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_button()->setText(QStringLiteral("OK"));
  cancel_button()->setText(tr2("ｷｬﾝｾﾙ", "Cancel"));
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  layout->addLayout(buttons);
  connect(current_, qOverload<int>(&QComboBox::activated), this, [this] { OnCurrentSetting(); });
  connect(kind_, qOverload<int>(&QComboBox::activated), this, [this] { OnChipKind(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateDelete(); });
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  resize(520, 360);
}

// A file into the list (sorted without regard to case) and the combo.
void McuChangeDialog::AddListed(const std::string& path, int user) {
  const QString text = shown(path);
  const int at = kzui::insert_sorted(list_, text);
  list_->item(at)->setData(kRoleUser, user);
  list_->item(at)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  kzui::insert_sorted(current_, text);
  current_->setEnabled(current_->count() > 0);
}

int McuChangeDialog::FindListed(const QString& text) const {
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool McuChangeDialog::on_init_dialog() {
  current_->setToolTip(QString());
  // Built in: the family's default file and the CPU information folder's.
  const std::string def = kzopt::KzFamily::DefaultCpuInfoFile();
  if (check_csv(def) == 0) AddListed(def, 0);
  const std::string dir = kzprjmod::CManagerModule::instance().GetFamilyLibDir() + "cpu_info";
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && kzopt::EqualNoCase(name.substr(name.size() - 4), ".csv")) found.push_back(e.path().string());
  }
  std::sort(found.begin(), found.end());
  for (const std::string& native : found) {
    const std::string win = kzsys::from_native(native);
    if (check_csv(win) == 0 && FindListed(shown(win)) < 0) AddListed(win, 0);
  }
  // The user's files, each once.
  for (const std::string& f : kzprjmod::CManagerModule::instance().chip_list_files())
    if (check_csv(f) == 0 && FindListed(shown(f)) < 0) AddListed(f, 1);
  int at = current_->findText(shown(csvFile), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (at < 0 && !csvFile.empty() && check_csv(csvFile) == 0 && FindListed(shown(csvFile)) < 0) {
    AddListed(csvFile, 1);
    at = current_->findText(shown(csvFile), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  }
  if (at < 0 && !csvFile.empty()) {
    // Listed under a text that differs in case: the same file when both
    // name it on the disk ("Lib\604\cpu_info\" stored over "lib").
    const int listed = FindListed(shown(csvFile));
    if (listed >= 0) {
      const QString text = list_->item(listed)->text();
      if (native_of(stored(text)) == native_of(csvFile))
        at = current_->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    }
  }
  current_->setCurrentIndex(at);
  current_->setEnabled(current_->count() > 0);
  OnCurrentSetting();
  if (const int k = kind_->findText(shown(chipKind), Qt::MatchFixedString); k >= 0) kind_->setCurrentIndex(k);
  OnChipKind();
  if (const int m = find_no_case(mcu_, shown(targetMcu)); m >= 0) mcu_->setCurrentIndex(m);
  delete_->setEnabled(false);
  return kzui::Dialog::on_init_dialog();
}

void McuChangeDialog::OnCurrentSetting() {
  current_->setToolTip(current_->currentText());
  const std::string file = current_->currentIndex() >= 0 ? stored(current_->currentText()) : std::string();
  kind_->clear();
  if (file.empty()) {
    kind_->setEnabled(false);
    mcu_->clear();
    mcu_->setEnabled(false);
    return;
  }
  for (const std::string& k : kinds_of(file)) kzui::insert_sorted(kind_, shown(k));
  kind_->setEnabled(kind_->count() > 0);
  kind_->setCurrentIndex(kind_->count() ? 0 : -1);
  OnChipKind();
}

void McuChangeDialog::OnChipKind() {
  const std::string file = current_->currentIndex() >= 0 ? stored(current_->currentText()) : std::string();
  const std::string kind = kind_->currentIndex() >= 0 ? stored(kind_->currentText()) : std::string();
  mcu_->clear();
  if (file.empty()) kind_->clear(), kind_->setEnabled(false);
  if (file.empty() || kind.empty()) {
    mcu_->setEnabled(false);
    return;
  }
  std::vector<std::string> mcus;
  kzprjmod::ListCsvChips(native_of(file), kind, kzprjmod::CManagerModule::instance().families(), mcus);
  for (const std::string& m : mcus) kzui::insert_sorted(mcu_, shown(m));
  mcu_->setEnabled(mcu_->count() > 0);
  mcu_->setCurrentIndex(mcu_->count() ? 0 : -1);
}

// A typed name: the entry equal to it, else the first that begins with it.
void McuChangeDialog::CompleteMcu() {
  const QString typed = mcu_->lineEdit()->text();
  if (typed.isEmpty()) return;
  if (mcu_->currentIndex() >= 0 && mcu_->itemText(mcu_->currentIndex()) == typed) return;
  int at = find_no_case(mcu_, typed);
  if (at < 0) at = mcu_->findText(typed, Qt::MatchStartsWith);
  if (at >= 0) mcu_->setCurrentIndex(at);
}

bool McuChangeDialog::eventFilter(QObject* watched, QEvent* event) {
  // Up and Down on the MCU field open its list (after completing the name).
  if (event->type() == QEvent::KeyPress && (watched == mcu_ || watched == mcu_->lineEdit())) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mcu_->isEnabled()) {
      CompleteMcu();
      mcu_->showPopup();
      return true;
    }
  }
  return kzui::Dialog::eventFilter(watched, event);
}

void McuChangeDialog::UpdateDelete() {
  bool user = false;
  for (QListWidgetItem* i : list_->selectedItems()) user = user || i->data(kRoleUser).toInt() == 1;
  delete_->setEnabled(user);
}

void McuChangeDialog::OnAdd() {
  kzui::FileDialogRequest r;
  r.open = true;
  r.filter = page_text(8532, "CPU情報ﾌｧｲﾙ(*.csv)|*.csv|すべて(*.*)|*.*||",
                       "CPU information files (*.csv)|*.csv|All files (*.*)|*.*||");
  r.folder = QString::fromStdString(kzprjmod::CManagerModule::instance().GetFamilyLibDir());
  const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
  if (!res.ok || res.paths.isEmpty()) return;
  const std::string native = res.paths.front().toStdString();
  const std::string win = kzsys::from_native(native);
  std::string stored_path;
  if (!kzsys::utf8_to_sjis(win, stored_path)) stored_path = win;
  switch (kzprjmod::ReadChipCsvFile(native, min_version())) {
    case 1:
      page_message(8023, "E4020W: CPU情報ﾌｧｲﾙのﾊﾞｰｼﾞｮﾝが古いです。", "E4020W: The CPU information file is too old.", "",
                   kzprj::kMbOk);
      return;
    case 2:
      page_message(8024, "E4021W: CPU情報ﾌｧｲﾙに記述されているﾁｯﾌﾟ種別は対象ではありません。",
                   "E4021W: The chip kind in the CPU information file is not supported.", "", kzprj::kMbOk);
      return;
    case 3:
      page_message(8051, "E4132W: ﾌｧｲﾙを読み込めません。", "E4132W: The file cannot be read.", "\r\n" + kzprj::MessagePath(native),
                   kzprj::kMbOk);
      return;
    default: break;
  }
  if (FindListed(shown(stored_path)) >= 0) return;
  AddListed(stored_path, 1);
}

void McuChangeDialog::OnDelete() {
  const QString before = current_->currentText();
  for (int i = list_->count() - 1; i >= 0; --i) {
    QListWidgetItem* it = list_->item(i);
    if (!it->isSelected() || it->data(kRoleUser).toInt() != 1) continue;
    const int at = current_->findText(it->text(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // The combo would choose a neighbour of a removed current entry.
    if (at >= 0 && at == current_->currentIndex()) current_->setCurrentIndex(-1);
    if (at >= 0) current_->removeItem(at);
    delete list_->takeItem(i);
  }
  current_->setEnabled(current_->count() > 0);
  if (current_->currentIndex() < 0 && current_->count()) current_->setCurrentIndex(0);
  if (current_->currentText() != before) OnCurrentSetting();
  UpdateDelete();
}

void McuChangeDialog::on_ok() {
  changed = 0;
  const std::string file = current_->currentIndex() >= 0 ? stored(current_->currentText()) : std::string();
  const std::string kind = kind_->currentIndex() >= 0 ? stored(kind_->currentText()) : std::string();
  std::string mcu;
  const QString typed = mcu_->lineEdit()->text();
  const int exact = find_no_case(mcu_, typed);
  if (!typed.isEmpty() && exact < 0) {
    // A name the list does not have is no choice.
    mcu_->setFocus(Qt::OtherFocusReason);
  } else if (exact >= 0) {
    mcu_->setCurrentIndex(exact);
    mcu = stored(mcu_->itemText(exact));
  }
  if (file.empty() || kind.empty() || mcu.empty()) {
    page_message(8088, "E4224W: ﾀｰｹﾞｯﾄMCUを指定して下さい。", "E4224W: Specify the target MCU.", "", kzprj::kMbOk);
    return;
  }
  if (confirm == 1) {
    if ((!chipKind.empty() && !kzopt::EqualNoCase(kind, chipKind)) || !kzopt::EqualNoCase(mcu, targetMcu)) {
      if (page_message(8329, "I0220W: ﾀｰｹﾞｯﾄMCUが変更されました。CPU情報をﾃﾞﾌｫﾙﾄ値に変更します。",
                       "I0220W: The target MCU was changed. The CPU information is set back to its defaults.", "",
                       kzprj::kMbOkCancel) != kzprj::kIdOk)
        return;
      changed = 1;
    } else if (!kzopt::EqualNoCase(file, csvFile)) {
      if (page_message(8682, "I0226W: CPU情報ﾌｧｲﾙが変更されました。CPU情報をﾃﾞﾌｫﾙﾄ値に変更します。よろしいですか?",
                       "I0226W: The CPU information file was changed. Set the CPU information back to its defaults?",
                       "", kzprj::kMbYesNo) == kzprj::kIdYes)
        changed = 1;
    }
  }
  csvFile = file;
  chipKind = kind;
  targetMcu = mcu;
  std::vector<std::string>& users = kzprjmod::CManagerModule::instance().chip_list_files();
  users.clear();
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->data(kRoleUser).toInt() == 1) users.push_back(stored(list_->item(i)->text()));
  end_dialog(kzui::kIdOk);
}

}  // namespace kztolopt
